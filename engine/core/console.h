// Consoles: every log line, diagnostic and error report of the engine goes
// through one (tagIConsole::Output, printf-style). The two global TConsoles,
// the output console and the error console, are constant-initialised, so they
// work from process start; both write to standard output and append to their
// log file when one is set (-output, -debugoutput), under a per-console lock,
// from any thread. Lines may carry text of the data file or the game: control
// characters other than line feed and tab are written escaped, so no text can
// steer the terminal. TErrStreamConsole collects one report into a growing
// memory-manager text and is used on the main thread only; DummyConsole
// discards everything.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class tagIConsole {
public:
    constexpr tagIConsole() = default;
    virtual ~tagIConsole() = default;
    virtual bool Query(int a, int b) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class TConsole : public tagIConsole {
public:
    constexpr TConsole() = default;
    ~TConsole() override;
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // Formats into a 4096-byte buffer (longer text is cut) and writes it.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void OutputV(const char* format, va_list args);

    // Appends every later output to the file at path (opened for append);
    // null or "" closes the current one. False when the file cannot be opened.
    bool SetOutputFile(const char* path);

    // A report for the user (a refused file, a failed start): standard error
    // and the log file, escaped as Output is.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void Write(std::FILE* stream, const char* format, va_list args);

    std::mutex m_lock;
    std::FILE* m_file = nullptr;
};

// text with every control character, line feed and tab included, written as
// \n, \t, \r or \xNN and a backslash as \\: one line of data-file text for
// a one-line message. Null gives "".
std::string Console_EscapeText(const char* text);

extern constinit TConsole g_OutputConsole; // copies to the -output file
extern constinit TConsole g_ErrorConsole;  // copies to the -debugoutput file

// Collects its output into one NUL-terminated text that grows without bound
// (within the memory manager's limits).
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    // Appends the formatted text; one call adds at most 0x3FFF bytes.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    const char* Text() const { return m_text; }
    int32_t Length() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }

private:
    int32_t m_capacity;
    int32_t m_length = 0;
    char* m_text;
};

class DummyConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {}
};
