#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_util.h"

namespace platform {

bool shellOpen(const std::filesystem::path& file, const std::vector<std::string>& arguments) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & S_IXUSR) == 0 && ::chmod(file.c_str(), info.st_mode | S_IXUSR) != 0) return false;

    std::vector<std::string> argvText{file.string()};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);

    // The exec result comes back through a pipe that closes on a successful exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    posix::UniqueFd readEnd(report[0]);
    posix::UniqueFd writeEnd(report[1]);

    // Started through an intermediate child that exits at once, so the program
    // is nobody's child here and never lingers as a zombie.
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0) {
            ::execv(argv[0], argv.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(program < 0 ? 1 : 0);
    }
    writeEnd.reset();
    int status = 0;
    posix::retryEintr([&] { return ::waitpid(middle, &status, 0); });
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    int error = 0;
    const ssize_t got = posix::retryEintr([&] { return ::read(readEnd.get(), &error, sizeof error); });
    return got == 0;
}

}  // namespace platform
