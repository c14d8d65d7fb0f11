#pragma once
// Standard output as the console shows it: the inventories hold UTF-8 text (the em dash
// of unknown values, makers' names), so a Windows console is switched to UTF-8 for the
// run and put back afterwards. Nothing to do elsewhere.

namespace kv::cli {

class Utf8Console {
  public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    unsigned previous_ = 0;
};

// Standard output for text whose line ends are part of it (the report's CR LF): line
// feeds are not translated on Windows. A reader that goes away (a closed pipe) makes a
// write fail rather than end the program, so that the failure can be reported.
void useRawStandardOutput();

}  // namespace kv::cli
