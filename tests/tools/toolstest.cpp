// Test helpers over the standard library and QProcess.
#include "toolstest.h"

#include "testhost.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

kittools::Bytes readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return kittools::Bytes(std::istreambuf_iterator<char>(in), {});
}

void writefile(const std::string& path, const kittools::Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

RunResult runprogram(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList words;
    for (const auto& a : args) words << QString::fromStdString(a);
    process.start(QString::fromStdString(program), words);
    RunResult result;
    if (!process.waitForFinished(120000)) return result;
    result.output = process.readAll().toStdString();
    if (process.exitStatus() == QProcess::NormalExit) result.status = process.exitCode();
    return result;
}

const std::string& demodatafolder() {
    static const std::string data = [] {
        // Under ctest a fixture made it for the whole run; a program run by hand uses the last
        // run's, or makes its own when there is none.
        const std::string made = std::string(DEMO_PARENT) + "/Demo Game/data";
        if (std::filesystem::is_directory(made)) return made;
        static nardex::test::ScratchDir dir;
        const RunResult run =
            runprogram(DEMOGAME_EXE, {dir.path().string(), "--archive-mib", "1"}, dir.path().string());
        if (run.status != 0) throw std::runtime_error("demogame failed: " + run.output);
        return dir.file("Demo Game/data");
    }();
    return data;
}
