#pragma once
// The one error family of the engine. Loops over files catch `Error` per item, so one bad file
// leaves the run and the rest goes on; `Cancelled` deliberately stands outside it so that no
// per-item guard can swallow a user's request to stop.

#include <stdexcept>
#include <string>

namespace duovex {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed file operation; carries the errno value and names the file.
class IoError : public Error {
 public:
  IoError(int code, const std::string& path, const std::string& what_failed);
  // Builds the message "<what_failed> <path>: <strerror(code)>".
  int code() const { return code_; }

 private:
  int code_;
};

// A file whose content cannot be decoded or parsed (images, results files, settings values).
class FormatError : public Error {
 public:
  using Error::Error;
};

// Thrown out of a long command when the user asked it to stop. Not an `Error`.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Cancelled"; }
};

// strerror without the thread-unsafe static buffer.
std::string SystemErrorText(int code);

}  // namespace duovex
