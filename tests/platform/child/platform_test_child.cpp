// Runs the scripted actions given on its command line, one after another, so
// the platform tests can act from a second process. Each action is a word
// followed by its operands; see the table in main().

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/activation.h"
#include "platform/console_stop.h"
#include "platform/kernel_objects.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/process_startup.h"
#include "platform/strings.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::rename(temp, path);  // readers never see half a file
}

[[noreturn]] void hang() {
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** rawArgv) {
    // UTF-8 arguments on every system (Windows hands main() the ANSI code page).
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, rawArgv);
    argc = static_cast<int>(arguments.size());
    std::vector<const char*> argv;
    for (const auto& a : arguments) argv.push_back(a.c_str());
    // Objects stay held until the program ends.
    std::vector<platform::Event> events;
    std::vector<platform::Mutex> mutexes;
    std::vector<platform::FileMapping> mappings;
    std::vector<platform::PipeServer> servers;
    std::vector<std::ifstream> openFiles;
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        const auto operand = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs an operand\n", action.c_str());
                std::exit(90);
            }
            return argv[++i];
        };
        if (action == "exit") {  // exit <code>
            return std::atoi(operand().c_str());
        } else if (action == "hang") {  // stays until killed
            hang();
        } else if (action == "spin") {  // keeps a processor busy until killed
            volatile uint64_t n = 0;
            for (;;) n = n + 1;
        } else if (action == "touch") {  // touch <file>: tells the test a point was reached
            writeFile(operand(), "");
        } else if (action == "args") {  // args <file>: every later argument, each followed by NUL
            const std::string file = operand();
            std::string all;
            for (int k = i + 1; k < argc; ++k) all += std::string(argv[k]) + '\0';
            writeFile(file, all);
            return 0;
        } else if (action == "command-line") {  // command-line <file>: the raw command line (Linux: argv joined by blanks)
            const std::string file = operand();
#ifdef _WIN32
            writeFile(file, platform::wideToUtf8Lenient(::GetCommandLineW()));
#else
            std::string all;
            for (int k = 0; k < argc; ++k) all += (k ? " " : "") + std::string(argv[k]);
            writeFile(file, all);
#endif
            return 0;
        } else if (action == "fds") {  // fds <file>: the open descriptors, one per line
            const std::string file = operand();
            std::string list;
#ifndef _WIN32
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
                list += entry.path().filename().string() + "\n";
            }
#endif
            writeFile(file, list);
        } else if (action == "streams") {  // streams <file>: where 0, 1, 2 lead, then "own-session" or "shared-session"
            const std::string file = operand();
            std::string list;
#ifndef _WIN32
            for (int fd = 0; fd < 3; ++fd) {
                std::error_code ec;
                const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
                list += (ec ? std::string("closed") : target.string()) + "\n";
            }
            list += ::getsid(0) == ::getpid() ? "own-session\n" : "shared-session\n";
#endif
            writeFile(file, list);
        } else if (action == "open") {  // open <file>: keeps the file open for reading
            openFiles.emplace_back(operand(), std::ios::binary);
        } else if (action == "cwd") {  // cwd <file>
            const std::string file = operand();
            writeFile(file, std::filesystem::current_path().string());
        } else if (action == "await-stop") {  // await-stop <ready file>: exits 40 + signal kind on a console stop
            std::mutex m;
            std::condition_variable cv;
            int kind = -1;
            platform::setConsoleStopHandler([&](platform::ConsoleSignal s) {
                std::lock_guard lock(m);
                kind = static_cast<int>(s);
                cv.notify_all();
                return true;
            });
            writeFile(operand(), "");
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return kind >= 0; });
            return 40 + kind;
        } else if (action == "create-event") {  // create-event <name>
            events.push_back(platform::Event::create(operand(), platform::Event::Reset::Manual, false));
        } else if (action == "set-event") {  // set-event <name>
            auto event = platform::Event::open(operand());
            if (!event) return 80;
            event.set();
        } else if (action == "hold-mutex") {  // hold-mutex <name>: creates or opens it and acquires it
            mutexes.push_back(platform::Mutex::create(operand(), false));
            if (mutexes.back().wait(platform::kWaitInfinite) == platform::WaitStatus::Failed) return 81;
        } else if (action == "create-map") {  // create-map <name> <size>
            const std::string name = operand();
            mappings.push_back(platform::FileMapping::create(name, std::stoul(operand())));
        } else if (action == "write-map") {  // write-map <name> <text>: into an existing mapping
            auto mapping = platform::FileMapping::open(operand());
            const std::string text = operand();
            if (!mapping || mapping.size() < text.size()) return 82;
            std::copy(text.begin(), text.end(), reinterpret_cast<char*>(mapping.data()));
        } else if (action == "listen-pipe") {  // listen-pipe <name>: a server that never accepts
            servers.push_back(platform::PipeServer::listen(operand()));
        } else if (action == "echo-pipe") {  // echo-pipe <name> <ready file>: answers each chunk with "echo:" + chunk
                                             // until closed
            auto server = platform::PipeServer::listen(operand());
            writeFile(operand(), "");
            auto connection = server.accept(platform::kWaitInfinite);
            if (!connection) return 83;
            char buffer[4096];
            while (true) {
                const auto r = connection.read(buffer, sizeof buffer, platform::kWaitInfinite);
                if (r.status == platform::IoStatus::Closed) break;
                if (r.status != platform::IoStatus::Ok) return 84;
                const std::string answer = "echo:" + std::string(buffer, r.bytes);
                if (connection.write(answer.data(), answer.size(), 10000).status != platform::IoStatus::Ok) return 85;
            }
        } else if (action == "activate") {  // activate <name>: exits 0 when a listener took the request
            return platform::postActivation(operand()) ? 0 : 1;
        } else if (action == "await-activation") {  // await-activation <name> <ready file>: exits 0 once activated
            auto activated = platform::Event::create("", platform::Event::Reset::Manual, false);
            auto listener = platform::ActivationListener::listen(operand(), [&] { activated.set(); });
            writeFile(operand(), "");
            if (activated.wait(platform::kWaitInfinite) != platform::WaitStatus::Signaled) return 86;
        } else {
            std::fprintf(stderr, "unknown action %s\n", action.c_str());
            return 91;
        }
    }
    return 0;
}
