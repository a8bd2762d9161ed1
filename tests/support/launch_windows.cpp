/*
 * Starts the program with CreateProcessW, handing it inheritable handles for an empty input and
 * for the output file, and blocks until it ends. The handles belong to scoped objects that outlive
 * the wait, so they are closed on every way out, exceptions included. Failure to open a file or
 * start the program throws, while the program's own failure comes back as its exit code.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

#include "support/launch.h"

namespace league::testing {

namespace fs = std::filesystem;

namespace {

// A handle that the child inherits and that closes with this object.
class InheritedHandle {
 public:
  InheritedHandle(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // After a throw here the destructor does not run, so CloseHandle never gets an invalid handle.
    if (handle_ == INVALID_HANDLE_VALUE) {
      throw std::runtime_error("cannot open " + path.string());
    }
  }
  ~InheritedHandle() { CloseHandle(handle_); }
  InheritedHandle(const InheritedHandle&) = delete;
  InheritedHandle& operator=(const InheritedHandle&) = delete;

  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

// The program is started directly rather than through cmd, whose search
// for the program has failed now and then under load in wine.
int launch_and_wait(const std::string& program, const fs::path& folder,
                    const std::string& arguments,
                    const std::string& shell_prefix, const fs::path& output) {
  if (!shell_prefix.empty()) {
    throw std::invalid_argument("no shell to run a prefix with");
  }
  const InheritedHandle input(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const InheritedHandle console(output, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = console.get();
  // Errors go where the test's own go, not into the output file.
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

  // Made absolute so that the path does not depend on the child's working folder, which differs
  // from the test's.
  const fs::path executable = fs::absolute(program).make_preferred();
  // The quotes keep a path with blanks as one word. CreateProcessW may write into this buffer, so
  // it must be a modifiable string.
  std::wstring command_line =
      L"\"" + executable.wstring() + L"\" " + fs::path(arguments).wstring();
  const std::wstring working_folder = fs::absolute(folder).wstring();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr,
                      TRUE, 0, nullptr, working_folder.c_str(), &startup,
                      &process)) {
    throw std::runtime_error("cannot start " + program + ", error " +
                             std::to_string(GetLastError()));
  }
  CloseHandle(process.hThread);
  // There is no time limit: a program that hangs blocks the test.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  const bool ended = GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  // Codes above the int range turn negative: 0xC0000005, an access violation, gives -1073741819.
  return ended ? static_cast<int>(exit_code) : -1;
}

}  // namespace league::testing
