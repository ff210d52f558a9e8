#pragma once

#include "platform/picture/codec_table.h"
#include "platform/picture/picture_source.h"

#include <string>

namespace platform {

// The HEIF and JPEG XL decoders, opened the first time a picture of theirs is
// met: their libraries and the codecs behind them are large, and a start-up
// that loaded them would pay for them in every session. The module is looked
// for where the program installs it beside the executable, then in the build
// tree; raises Error when it cannot be opened.
const codecs::Table& Codecs();

// The program that decodes HEIF and AVIF pictures in a process of its own,
// installed beside the module and looked for as it is; raises Error when it
// is missing.
const std::string& DecoderProgram();

// The reading as a decoder's input: a read that fails, or finds the file
// cut short, gives false.
codecs::Input InputOf(PictureSource::Reading& reading, std::stop_token stop);

// A header that read; raises Error with the module's text otherwise.
codecs::Header Checked(codecs::Header header);

// A decode's image tagged with its colour space; raises Error for a failure.
QImage TaggedImage(codecs::Decoded decoded);

}  // namespace platform
