// A stand-in program for the launcher and process-list tests: sleeps, writes a marker file,
// and exits with the status it was given. Usage: lw_test_sleeper MILLISECONDS [MARKER [STATUS]].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[1])));
    if (argc >= 3) {
        std::FILE* marker = std::fopen(argv[2], "w");
        if (!marker) return 101;
        std::fputs("done\n", marker);
        std::fclose(marker);
    }
    return argc >= 4 ? std::atoi(argv[3]) : 0;
}
