#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Why an operation failed, as the user can act on it. Carried with the error
// from where it is found to the message that names it.
enum class Cause {
    Other,           // nothing plainer applies: the text is the failing code's own complaint
    CutShort,        // the file ends before its picture does
    Changed,         // the file changed after it was listed or loaded
    Deleted,         // the file is no longer there
    DriveGone,       // the drive the file is on is gone
    NoPermission,    // reading is not allowed
    TooLarge,        // too large to read; the text gives the size and the bound
    UnknownKind,     // not a kind of picture this program reads
    SameFile,        // a copy whose destination is its own source
    NotWritable,     // writing into the folder is not allowed
    ReadOnlyTarget,  // the file a copy would replace is read-only
    DiskFull,
    Cancelled,  // the user called the work off; nothing to report
};

// What a failing toolkit, file or picture operation raises in the calling
// handler; the handler decides whether to recover, skip or let it pass.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what, Cause cause = Cause::Other) : std::runtime_error(what), cause_(cause) {}
    explicit Error(const char* what, Cause cause = Cause::Other) : std::runtime_error(what), cause_(cause) {}
    Cause cause() const noexcept { return cause_; }

private:
    Cause cause_;
};

// Which way a failed file operation went, for what errno means there.
enum class Access { Read, Write };

// The cause a system call's errno stands for.
Cause CauseOfErrno(int error, Access access);

// An Error for a failed system call: `what` and errno's text, and its cause.
Error ErrnoError(const std::string& what, int error, Access access);

// A picture of this many pixels that is more than may be decoded.
Error TooLargeError(std::int64_t width, std::int64_t height, std::int64_t maxBytes);

// The line under a failure message: the file's name and the cause in plain words.
QString CauseLine(const QString& fileName, const Error& error);

}  // namespace platform
