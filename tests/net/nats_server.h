// A nats-server of the test's own on loopback, on a port it picks itself
// and reports in its ports file, so that tests running at the same moment
// never meet on one port.
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

struct NatsServer {
    pid_t pid = 0;
    std::string address;  // nats://127.0.0.1:PORT
    int port = 0;
    std::filesystem::path folder;
};

// Starts one (NATS_SERVER names the program, else the PATH's); false when it reports no port within 20 s.
inline bool startNatsServer(NatsServer& server)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantar-nats-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    server.folder = pattern;
    const char* program = std::getenv("NATS_SERVER");
    if (!program) program = "nats-server";
    server.pid = fork();
    if (server.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string folder = server.folder.string();
        const std::string log = (server.folder / "server.log").string();
        execlp(program, program, "-a", "127.0.0.1", "-p", "-1", "--ports_file_dir", folder.c_str(), "-l", log.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::filesystem::path ports = server.folder / ("nats-server_" + std::to_string(server.pid) + ".ports");
    const std::regex client(R"re("nats":\s*\["nats://[^"]*:(\d+)")re");
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(ports);
        std::stringstream text;
        text << file.rdbuf();
        std::smatch found;
        const std::string json = text.str();
        if (std::regex_search(json, found, client)) {
            server.port = std::stoi(found[1]);
            server.address = "nats://127.0.0.1:" + std::to_string(server.port);
            return true;
        }
        if (waitpid(server.pid, nullptr, WNOHANG) == server.pid) {
            server.pid = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline void stopNatsServer(NatsServer& server, int signal = SIGTERM)
{
    if (server.pid > 0) {
        kill(server.pid, signal);
        waitpid(server.pid, nullptr, 0);
        server.pid = 0;
    }
    if (!server.folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(server.folder, ignored);
        server.folder.clear();
    }
}
