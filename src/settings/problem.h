// The one shape in which every layer reports what kept it from doing its work.
//
// A Problem is a number and a sentence. `code` is the number the problem's source gives: the
// system's errno for a file, the server's or the client library's error number for the database,
// the number a refused text fails with (1366, 1115); 0 when the source has none (a missing
// section). `message` is one sentence for an operator, without a line end and without a program
// name, saying what was wanted and why it was not had: a path with the working directory it was
// read from (PathWhereTaken) and the system's reason; the file, section and keys looked for; the
// server's own text. An empty message means no problem. A reader that knows only the system's
// reason gives that alone, and its caller, which knows what the file was for, puts that in front
// (Within) instead of rewording: once the context is in, one line "veldrano: <message>" says it
// all.
//
// Functions that can fail return a Problem and fill out-parameters; nothing throws. Which exit
// code and which legacy console number a problem gives is no business of the layer that found
// it: the run decides that in one place (run/exit_codes.h).
#ifndef VELDRANO_SETTINGS_PROBLEM_H_
#define VELDRANO_SETTINGS_PROBLEM_H_

#include <string>
#include <string_view>
#include <utility>

namespace veldrano {

struct Problem {
  int code = 0;
  std::string message;

  bool failed() const { return !message.empty(); }

  // This problem with `context` and ": " before its message.
  Problem Within(std::string_view context) const {
    return failed() ? Problem{code, std::string(context) + ": " + message} : Problem{};
  }
};

// `path`, followed by " (working directory DIR)" when it is relative: a relative path means
// nothing without the directory it was taken in.
std::string PathWhereTaken(const std::string& path);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_PROBLEM_H_
