// Process runner on Windows: a program named without a folder is a system tool, taken
// from the system folder (tool_folder_windows.h). CreateProcessW with a hidden window
// and CREATE_NO_WINDOW, standard input from NUL, pipes for the output, and only the
// child's own handles inherited (PROC_THREAD_ATTRIBUTE_HANDLE_LIST). Each pipe is read
// on a thread of its own, so that a child filling either pipe never blocks the other,
// while this thread watches the time limit. The child starts suspended inside a job
// object, so that a child that passes its limit is ended together with every process it
// started.

#include <windows.h>

#include <chrono>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/child_environment.h"
#include "platform/process.h"
#include "platform/tool_folder_windows.h"
#include "platform/windows_command_line.h"
#include "platform/windows_text.h"

namespace kv::platform {

namespace {

class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset(other.h_);
            other.h_ = nullptr;
        }
        return *this;
    }
    ~Handle() { reset(); }

    HANDLE get() const { return h_; }
    bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h = nullptr) {
        if (valid()) {
            ::CloseHandle(h_);
        }
        h_ = h;
    }

  private:
    HANDLE h_ = nullptr;
};

// The lock around making handles inheritable and starting a child (see createHidden).
std::mutex& creationLock() {
    static std::mutex lock;
    return lock;
}

Error startError(std::string_view program, std::string_view cause) {
    return Error("start " + quote(program) + ": " + std::string(cause), std::string(kStartFailed));
}

bool isFile(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool hasExtension(const std::wstring& name) {
    std::size_t slash = name.find_last_of(L"\\/:");
    std::size_t dot = name.find_last_of(L'.');
    return dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
}

// The file to run: `name` itself when it has an extension, else with ".exe" or ".com".
std::wstring tryCandidate(const std::wstring& base) {
    if (hasExtension(base)) {
        return isFile(base) ? base : std::wstring();
    }
    for (const wchar_t* ext : {L".exe", L".com"}) {
        std::wstring candidate = base + ext;
        if (isFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

std::wstring inFolder(std::wstring folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    return folder + name;
}

// A name with a path part is used as given. A bare name is a system tool: it is taken
// from the system folder, never from the search path (tool_folder_windows.h), after the
// tests' stand-in folder when one is set.
Result<std::wstring> findProgram(std::string_view program) {
    if (program.empty()) {
        return startError(program, "empty program name");
    }
    std::wstring name = toWide(program);
    if (name.find_first_of(L"\\/:") != std::wstring::npos) {
        std::wstring found = tryCandidate(name);
        if (found.empty()) {
            return startError(program, "file not found");
        }
        return found;
    }
    if (const std::wstring standins = toolFolderOverride(); !standins.empty()) {
        if (std::wstring found = tryCandidate(inFolder(standins, name)); !found.empty()) {
            return found;
        }
    }
    const std::wstring system = systemFolder();
    if (system.empty()) {
        return startError(program, "no system folder: " + windowsErrorText(::GetLastError()));
    }
    std::wstring found = tryCandidate(systemToolBase(system, name));
    if (found.empty()) {
        return startError(program, "not found in the system folder " + quote(fromWide(system)));
    }
    return found;
}

Result<Handle> openNul(DWORD access) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    HANDLE h = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return Error("open NUL: " + windowsErrorText(::GetLastError()), std::string(kStartFailed));
    }
    return Handle(h);
}

// What every start of a program opens first: the file to run and standard input on NUL.
struct ChildStart {
    std::wstring path;
    Handle nulIn;
};

Result<ChildStart> openChildStart(std::string_view program) {
    Result<std::wstring> path = findProgram(program);
    if (!path) {
        return path.error();
    }
    Result<Handle> nulIn = openNul(GENERIC_READ);
    if (!nulIn) {
        return nulIn.error();
    }
    return ChildStart{std::move(*path), std::move(*nulIn)};
}

struct Pipe {
    Handle read;
    Handle write;
};

Result<Pipe> makePipe() {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!::CreatePipe(&r, &w, &sa, 0)) {
        return Error("CreatePipe: " + windowsErrorText(::GetLastError()),
                     std::string(kStartFailed));
    }
    Pipe p;
    p.read.reset(r);
    p.write.reset(w);
    return p;
}

// Reads a pipe until every writer is gone, on a thread of its own.
struct PipeReader {
    HANDLE pipe = nullptr;
    std::string* sink = nullptr;
    Handle thread;

    static DWORD WINAPI run(LPVOID self) {
        auto* reader = static_cast<PipeReader*>(self);
        char buffer[65536];
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(reader->pipe, buffer, sizeof buffer, &got, nullptr)) {
                return 0;  // ERROR_BROKEN_PIPE: every writer is gone
            }
            reader->sink->append(buffer, got);
        }
    }

    bool start() {
        thread.reset(::CreateThread(nullptr, 0, &PipeReader::run, this, 0, nullptr));
        return thread.valid();
    }
};

// Milliseconds until `deadline` for a wait, INFINITE without one.
DWORD waitMillis(bool limited, std::chrono::steady_clock::time_point deadline) {
    if (!limited) {
        return INFINITE;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    return left.count() >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left.count());
}

// This process's environment without the logger's settings (child_environment.h), as
// the block CreateProcessW takes: "NAME=value" entries ended by a zero each, and one more.
std::wstring childEnvironmentBlock() {
    std::vector<std::string> all;
    if (wchar_t* block = ::GetEnvironmentStringsW(); block != nullptr) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            all.push_back(fromWide(entry));
        }
        ::FreeEnvironmentStringsW(block);
    }
    std::wstring kept;
    for (const std::string& entry : childEnvironment(all, true)) {
        kept += toWide(entry);
        kept += L'\0';
    }
    kept += L'\0';
    if (kept.size() == 1) {
        kept += L'\0';  // an empty block is two zeros
    }
    return kept;
}

// An attribute list holding the handles the child may inherit.
class HandleList {
  public:
    explicit HandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        if (initialised_) {
            ::DeleteProcThreadAttributeList(list());
        }
    }

    bool init() {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        if (!::InitializeProcThreadAttributeList(list(), 1, 0, &size)) {
            return false;
        }
        initialised_ = true;
        return ::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                           handles_.data(), handles_.size() * sizeof(HANDLE),
                                           nullptr, nullptr) != FALSE;
    }

    LPPROC_THREAD_ATTRIBUTE_LIST list() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    }

  private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
};

// The standard handles a child gets; they are the only handles it inherits.
struct ChildHandles {
    HANDLE in;
    HANDLE out;
    HANDLE err;
};

// Starts `path` hidden (SW_HIDE, CREATE_NO_WINDOW) with `handles` as its standard
// handles. Handles are made inheritable only inside the creation lock, so two starts on
// different threads never hand each other's pipe ends to their children.
Result<PROCESS_INFORMATION> createHidden(std::string_view program, const std::wstring& path,
                                         const std::vector<std::string>& args,
                                         const ChildHandles& handles,
                                         const std::string& workingDirectory, DWORD flags) {
    std::vector<HANDLE> inherited{handles.in, handles.out};
    if (handles.err != handles.out) {
        inherited.push_back(handles.err);
    }
    HandleList handleList(inherited);
    if (!handleList.init()) {
        return startError(program, "attribute list: " + windowsErrorText(::GetLastError()));
    }
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = handles.in;
    si.StartupInfo.hStdOutput = handles.out;
    si.StartupInfo.hStdError = handles.err;
    si.lpAttributeList = handleList.list();

    std::wstring commandLine = toWide(buildWindowsCommandLine(fromWide(path), args));
    std::wstring folder = toWide(workingDirectory);
    std::wstring environment = childEnvironmentBlock();
    PROCESS_INFORMATION pi{};
    BOOL created = FALSE;
    DWORD createError = 0;
    {
        std::lock_guard<std::mutex> guard(creationLock());
        for (HANDLE h : inherited) {
            ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        }
        created = ::CreateProcessW(
            path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | flags,
            environment.data(), folder.empty() ? nullptr : folder.c_str(), &si.StartupInfo, &pi);
        createError = ::GetLastError();
        for (HANDLE h : inherited) {
            ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
        }
    }
    if (!created) {
        return startError(program, windowsErrorText(createError));
    }
    return pi;
}

}  // namespace

Result<ProcessOutput> runProcess(std::string_view program, const std::vector<std::string>& args,
                                 const ProcessOptions& options) {
    Result<ChildStart> start = openChildStart(program);
    if (!start) {
        return start.error();
    }
    Result<Pipe> outPipe = makePipe();
    if (!outPipe) {
        return outPipe.error();
    }
    Pipe errPipe;
    Handle nulOut;
    HANDLE childStderr = outPipe->write.get();
    if (options.stderrMode == StderrMode::Separate) {
        Result<Pipe> p = makePipe();
        if (!p) {
            return p.error();
        }
        errPipe = std::move(*p);
        childStderr = errPipe.write.get();
    } else if (options.stderrMode == StderrMode::Discard) {
        Result<Handle> n = openNul(GENERIC_WRITE);
        if (!n) {
            return n.error();
        }
        nulOut = std::move(*n);
        childStderr = nulOut.get();
    }

    Result<PROCESS_INFORMATION> started = createHidden(
        program, start->path, args, {start->nulIn.get(), outPipe->write.get(), childStderr},
        options.workingDirectory, CREATE_SUSPENDED);
    // The child holds its own copies now; ours must go so that end of file arrives.
    outPipe->write.reset();
    errPipe.write.reset();
    nulOut.reset();
    start->nulIn.reset();
    if (!started) {
        return started.error();
    }
    const PROCESS_INFORMATION pi = *started;
    Handle process(pi.hProcess);
    Handle thread(pi.hThread);
    // The job holds the child and, by inheritance, everything it starts. Without one
    // (the system refuses it) only the child itself can be ended.
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (job.valid() && !::AssignProcessToJobObject(job.get(), process.get())) {
        job.reset();
    }
    const bool limited = options.timeLimit.count() > 0;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    ::ResumeThread(thread.get());

    ProcessOutput result;
    PipeReader readers[2] = {{outPipe->read.get(), &result.out, {}},
                             {errPipe.read.get(), &result.err, {}}};
    const std::size_t readerCount = errPipe.read.valid() ? 2 : 1;
    std::vector<HANDLE> waited{process.get()};
    for (std::size_t i = 0; i < readerCount; ++i) {
        if (!readers[i].start()) {
            ::TerminateProcess(process.get(), 1);
            ::WaitForSingleObject(process.get(), INFINITE);
            for (std::size_t j = 0; j < i; ++j) {
                ::WaitForSingleObject(readers[j].thread.get(), INFINITE);
            }
            return startError(program, "reader thread: " + windowsErrorText(::GetLastError()));
        }
        waited.push_back(readers[i].thread.get());
    }
    // The child has ended and both pipes are at their end, or the time limit passed.
    const DWORD waitResult = ::WaitForMultipleObjects(
        static_cast<DWORD>(waited.size()), waited.data(), TRUE, waitMillis(limited, deadline));
    if (waitResult == WAIT_TIMEOUT) {
        result.timedOut = true;
        if (!job.valid() || !::TerminateJobObject(job.get(), 1)) {
            ::TerminateProcess(process.get(), 1);
        }
        ::WaitForSingleObject(process.get(), INFINITE);
        // The pipes end with their last writer. A process that escaped the job may still
        // hold one: its read is cancelled after a short grace.
        for (std::size_t i = 0; i < readerCount; ++i) {
            if (::WaitForSingleObject(readers[i].thread.get(), 1000) == WAIT_TIMEOUT) {
                ::CancelSynchronousIo(readers[i].thread.get());
                ::WaitForSingleObject(readers[i].thread.get(), INFINITE);
            }
        }
        result.exitCode = -1;
        return result;
    }
    if (waitResult == WAIT_FAILED) {
        // The readers write into `result`: they must be done before it is returned.
        for (HANDLE h : waited) {
            ::WaitForSingleObject(h, INFINITE);
        }
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) {
        code = static_cast<DWORD>(-1);
    }
    result.exitCode = static_cast<int>(code);
    return result;
}

Status startDetached(std::string_view program, const std::vector<std::string>& args) {
    Result<ChildStart> start = openChildStart(program);
    if (!start) {
        return start.error();
    }
    // Output and error on NUL as well, so that the child holds none of our handles.
    Result<Handle> nulOut = openNul(GENERIC_WRITE);
    if (!nulOut) {
        return nulOut.error();
    }
    Result<PROCESS_INFORMATION> started = createHidden(
        program, start->path, args, {start->nulIn.get(), nulOut->get(), nulOut->get()}, {}, 0);
    if (!started) {
        return started.error();
    }
    const PROCESS_INFORMATION pi = *started;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return {};
}

}  // namespace kv::platform
