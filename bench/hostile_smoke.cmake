# The hostile mode over its cheapest files: it must finish and print a row
# with an outcome for each, then the goal line. Times are not checked.
execute_process(COMMAND ${BENCH} --hostile --rounds 1 --reference-width 600 --timeout 60 --only "claiming|hive"
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the hostile mode exited with ${rc}:\n${out}")
endif()
set(names photo-24mp.jpg tiff-claiming-30000x30000.tif heic-claiming-30000x30000.heic
  avif-claiming-30000x30000.avif jxl-claiming-30000x30000.jxl webp-claiming-16384x16384.webp registry-key-of-64000-parts.hive)
foreach(name IN LISTS names)
  string(REPLACE "." "\\." pattern "${name}")
  if(NOT out MATCHES "\n${pattern}\t[0-9]+\t(ok|refused|timed out|runaway)\t[0-9.]+\t[0-9.]+\t[0-9.]+\t(met|NOT MET)\t")
    message(FATAL_ERROR "no row for ${name}:\n${out}")
  endif()
endforeach()
list(LENGTH names count)
if(NOT out MATCHES "met by [0-9]+ of ${count}\n")
  message(FATAL_ERROR "no goal line over ${count} rows:\n${out}")
endif()
