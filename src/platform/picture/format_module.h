#pragma once

#include "platform/picture/format_table.h"
#include "platform/picture/picture_source.h"

#include <optional>
#include <utility>

namespace platform {

// The JPEG, PNG, TIFF and WebP decoders and the colour conversion, opened the
// first time a picture needs them: a start-up that loaded their libraries
// (and libtiff's codecs behind them) would pay for them in every session,
// though nothing is decoded before the window shows. The module is looked
// for where the program installs it beside the executable, then in the build
// tree; raises Error when it cannot be opened.
const formats::Table& Formats();

// A reading as the module's file. The module cannot tell why a read failed;
// the reading's own cause (the file deleted, the drive gone) is kept here and
// given to the error the read led to.
class FormatFile {
public:
    explicit FormatFile(PictureSource::Reading& reading);
    FormatFile(const FormatFile&) = delete;
    FormatFile& operator=(const FormatFile&) = delete;

    const formats::File& file() const { return file_; }

    // The result's value; raises its failure otherwise.
    template <typename Value>
    Value take(formats::Result<Value> result) const {
        if (result.error.empty()) return std::move(result.value);
        throw Error(result.error, unread_.value_or(result.cause));
    }

private:
    formats::File file_;
    std::optional<Cause> unread_;
};

}  // namespace platform
