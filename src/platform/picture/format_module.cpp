#include "platform/picture/format_module.h"

#include "platform/picture/module_table.h"

namespace platform {

const formats::Table& Formats() {
    static const formats::Table* const table = OpenModuleTable<formats::Table>(
        {ExecutableFolder() / QP_FORMATS_FROM_EXECUTABLE, QP_FORMATS_BUILT}, formats::kEntryName);
    if (!table) throw Error("The picture decoders are missing: this picture cannot be read");
    return *table;
}

FormatFile::FormatFile(PictureSource::Reading& reading)
    : file_{reading.size(), [this, &reading](std::int64_t offset, void* into, std::int64_t length) -> std::int64_t {
                try {
                    return reading.read(offset, into, length);
                } catch (const Error& error) {
                    unread_ = error.cause();
                    return -1;
                }
            }} {}

}  // namespace platform
