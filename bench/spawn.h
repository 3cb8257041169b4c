// Starts a program for a benchmark run: no shell, output thrown away, in a given folder; records
// what the run took; and the yardsticks the pack and archive benchmarks compare with.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <system_error>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Runs the program and waits; gives its peak memory in KiB, or -1 when it failed.
inline long runquiet(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

// A run's peak memory as a counter; a run that failed marks the benchmark failed.
inline void report(benchmark::State& state, long maxrss) {
    if (maxrss < 0) state.SkipWithError("command failed");
    state.counters["maxrss_kib"] = static_cast<double>(maxrss);
}

// Every timed run starts without dirty pages of earlier runs, so none pays for another's writeback.
inline void settle(benchmark::State& state) {
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
}

// The yardstick of the archive benchmarks: `cp` of a file, each run settled first; with `flush`
// the copy is also flushed to disk, as every change the programs make to an archive is.
inline void copyrun(benchmark::State& state, const std::filesystem::path& from, const std::filesystem::path& to,
                    bool flush) {
    for (auto _ : state) {
        settle(state);
        if (runquiet({"/bin/cp", from.string(), to.string()}, to.parent_path()) < 0 ||
            (flush && runquiet({"/bin/sync", to.string()}, to.parent_path()) < 0))
            state.SkipWithError("cp failed");
    }
}

// Flushes a file (or, with O_DIRECTORY in `flags`, a folder) to disk.
inline bool flushtodisk(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// `from` copied by `cp` to a new file beside `target` and renamed over it. With `flush`, the floor
// of a durable rewrite: the new file is flushed to disk before the rename and the folder after it,
// which every rewrite of a pack or an archive must do to survive a power cut. `from` may be
// `target` itself. Gives cp's peak memory in KiB, or -1 when a step failed.
inline long copyandreplace(const std::filesystem::path& from, const std::filesystem::path& target, bool flush) {
    const std::filesystem::path folder = target.parent_path();
    const std::filesystem::path fresh = target.string() + ".new";
    const long rss = runquiet({"/bin/cp", from.string(), fresh.string()}, folder);
    if (rss < 0 || (flush && !flushtodisk(fresh, 0))) return -1;
    std::error_code ec;
    std::filesystem::rename(fresh, target, ec);
    return ec || (flush && !flushtodisk(folder, O_DIRECTORY)) ? -1 : rss;
}
