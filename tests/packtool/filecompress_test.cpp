// The "-compress" and "-decompress" commands on the command line, with their exact output.
#include "codectest.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace nardex;
using namespace nardex::test;

namespace {

// Runs "-compress" and "-decompress" through the command line and compares status, printed text
// and files exactly. The first test packs twelve bytes with both encoders and unpacks them again;
// the others cover bad paths, a failing write and an input that is too large. In each failure the
// destination must stay as it was, whether absent or holding older data. The three constants here
// are the texts and input that the tests share.
const std::string banner = "***********\nFatal Error\n***********\n-- ";
// The 79 spaces and the carriage return wipe the progress line. The new size is a 5-byte header,
// one code byte, 12 literals and one closing byte: 19.
const std::string realend = std::string(79, ' ') + "\r" + "old size 12, new size 19\n";
const std::string twelve(12, 'a');

TEST(FileCommands, CompressAndDecompress) {
    ScratchDir dir;
    const std::string src = dir.file("plain.bin"), packed = dir.file("packed.bin"), back = dir.file("back.bin");
    writebytes(src, twelve);
    const std::string stored = text(fbheader(0x10, 12) + bytes({0xE2}) + bytes(twelve) + bytes({0xFC}));
    // One of 12 bytes read is 8%, and the 5 header bytes already written against that one byte
    // make 500%.
    const std::string progress = "compressing 1/12 (8%) (OUT 5 500%)\r";
    struct Case {
        std::vector<std::string> args;
        std::string printed;
    };
    // The real encoder writes this input as literals too: the same bytes with its lines.
    const Case cases[] = {
        {{"-compress", src, packed}, ""},
        {{"-real", "-compress", src, packed}, progress + realend},
        {{"-compress", src, "-REAL", packed}, progress + realend},
        {{"-compress", src, packed, "-real"}, progress + realend},
    };
    for (const auto& c : cases) {
        // Without this, a case that wrote nothing would pass on the file left by the case before
        // it.
        std::filesystem::remove(packed);
        std::string output;
        EXPECT_EQ(runnardex(c.args, output), 0);
        EXPECT_EQ(output, c.printed);
        EXPECT_EQ(readbytes(packed), stored);
    }
    std::string output;
    // Unpacks what the last case left, so this step depends on the loop above.
    EXPECT_EQ(runnardex({"-decompress", packed, back}, output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(readbytes(back), twelve);
}

// Files that cannot be opened give a plain message, while input that is not compressed comes under
// the fatal error banner. All of them end with status 1.
TEST(FileCommands, Failures) {
    ScratchDir dir;
    const std::string plain = dir.file("plain.bin"), out = dir.file("out.bin"), missing = dir.file("missing.bin");
    const std::string nofolder = dir.file("no/such/folder/out.bin");
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    writebytes(plain, "not compressed at all");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string printed;
    };
    const Case cases[] = {
        {{"-decompress", missing, out}, 1, "couldn't open '" + missing + "' for reading\n"},
        {{"-compress", missing, out}, 1, "couldn't open '" + missing + "' for reading\n"},
        {{"-decompress", plain, out}, 1, banner + "file '" + plain + "' is not compressed\n"},
        {{"-compress", plain, nofolder},
         1,
         "couldn't open '" + nofolder + "' for writing: No such file or directory\n"},
        {{"-compress", plain, folder}, 1, "couldn't open '" + folder + "' for writing: Is a directory\n"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(runnardex(c.args, output), c.status) << c.args[0];
        EXPECT_EQ(output, c.printed);
        // Checked after every case, also those that write elsewhere, so no case can leave an
        // output for the next.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the folder is left as it was";
    // The two entries are plain.bin and the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary file is left";
}

// The destination already holds data when the write fails, and must still hold it afterwards.
TEST(FileCommands, FailedWriteKeepsTheOldDestination) {
    ScratchDir dir;
    const std::string plain = dir.file("plain.bin"), out = dir.file("out.bin");
    writebytes(plain, std::string(1000, 'z'));
    writebytes(out, "precious");
    FailingFileSystem failing(100);
    std::string output;
    EXPECT_EQ(runnardex({"-compress", plain, out}, output, &failing), 1);
    EXPECT_EQ(output, banner + "couldn't write '" + out + "': No space left on device\n");
    EXPECT_EQ(readbytes(out), "precious");
    // The input and the old destination, with no temporary file beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(FileCommands, TooLargeInputWritesNothing) {
    ScratchDir dir;
    const std::string plain = dir.file("big.bin"), out = dir.file("out.bin");
    // 1 << 24 is 16777216, one byte more than the largest size a 24-bit number can hold.
    writebytes(plain, std::string(std::size_t(1) << 24, '\0'));
    std::string output;
    EXPECT_EQ(runnardex({"-compress", plain, out}, output), 1);
    EXPECT_EQ(output, banner + "can't compress 16777216 bytes: refpack describes at most 16777215\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
