#pragma once
// The library's exception classes and their texts. Handlers let them escape;
// the application's loop shows Message() in the standard exception box.

#include <stdexcept>
#include <string>

namespace qor {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The text the standard exception box shows for a message: it ends with a full stop.
inline std::string ExceptionBoxText(std::string message) {
    if (!message.empty() && message.back() != '.') message += '.';
    return message;
}

class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName)
        : EStreamError("Cannot open file " + fileName) {}
};
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& fileName)
        : EStreamError("Cannot create file " + fileName) {}
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

class EInvalidGraphic : public Exception { using Exception::Exception; };

class ERegistryException : public Exception { using Exception::Exception; };

}  // namespace qor
