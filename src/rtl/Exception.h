// The one exception family of the system: every error carries the message
// text the system shows or logs, exactly as written.
#pragma once

#include <stdexcept>
#include <string>

namespace brevan {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that is not a number, date or other value of the asked kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read, created or written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// A state violation of the data-access layer (fixed English texts).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// An operation that the operator cancelled ("Operation cancelled at user's request").
class EAbort : public Exception {
public:
    using Exception::Exception;
};

}  // namespace brevan
