// The lines of an SHPI build, printed as the builder reports each step.
#include "commands/shpibuildlines.h"

#include "host/host.h"

namespace nardex {

// Turns each step a builder reports into log text, printed at once through printlog. The only
// state kept between calls is the line of copied entries still open: copying starts or extends it,
// with run_ telling whether one is open and budget_ how much room is left. replacing, adding and
// built call endrun first, so their text starts on a line of its own.
void ShpiBuildLines::scanningsource() {
    printlog("scanning original pack file\n");
}

void ShpiBuildLines::readinginputs() {
    printlog("reading data/image files..\n");
}

void ShpiBuildLines::inputread(const decodedimage& input, std::size_t filesize) {
    // Dimensions and depth are printed only when datafile is unset; the depth is 8 for an indexed
    // image and 24 for any other kind.
    if (!input.datafile)
        printlog("Image:'%s' Size:%ld W:%ld H:%ld BPP:%ld SHPI:'%s' OSHPI:'%s'\n", input.path.c_str(),
                 static_cast<long>(filesize), static_cast<long>(input.width), static_cast<long>(input.height),
                 input.kind == ImageKind::indexed ? 8L : 24L, input.shpiname.c_str(), input.origshpiname.c_str());
    else
        printlog("Data:'%s' Size:%ld SHPI:'%s' OSHPI:'%s'\n", input.path.c_str(), static_cast<long>(filesize),
                 input.shpiname.c_str(), input.origshpiname.c_str());
}

void ShpiBuildLines::buildingfile(const std::string& outname) {
    printlog("creating new SHPI file '%s'\n", outname.c_str());
}

void ShpiBuildLines::replacing(const std::string& entry, const decodedimage& input) {
    endrun();
    if (!input.datafile)
        printlog("replacing image '%s' with '%s' (%ldx%ld)\n", entry.c_str(), input.path.c_str(),
                 static_cast<long>(input.width), static_cast<long>(input.height));
    else
        printlog("replacing '%s' with '%s'\n", entry.c_str(), input.path.c_str());
}

void ShpiBuildLines::adding(const decodedimage& input) {
    endrun();
    if (!input.datafile)
        printlog("adding '%s' (%ldx%ld)\n", input.shpiname.c_str(), static_cast<long>(input.width),
                 static_cast<long>(input.height));
    else
        printlog("adding '%s'\n", input.shpiname.c_str());
}

void ShpiBuildLines::copying(const std::string& entry) {
    if (!run_) {
        printlog("copying ");
        budget_ = 74;
        run_ = true;
    }
    // Each name is charged 5 columns, enough for four characters and the space. Starting from 74,
    // fourteen names leave 4, so the fifteenth wraps: the 8-column lead plus 14 × 5 gives 78. The
    // eight spaces line up with "copying ".
    if (budget_ < 5) {
        printlog("\n        ");
        budget_ = 74;
    }
    printlog("%s ", entry.c_str());
    budget_ -= 5;
}

void ShpiBuildLines::built(int copied, int replaced, int added, bool compressed) {
    endrun();
    printlog("copied %d, replaced %d and added %d\n", copied, replaced, added);
    printlog("original was %s\n", compressed ? "compressed" : "not compressed");
}

void ShpiBuildLines::corruptpaletteoffset(std::size_t offset, std::size_t recordsize) {
    printlog("WARNING: corrupt palette offset (%d > %d)\n", static_cast<int>(offset), static_cast<int>(recordsize));
}

void ShpiBuildLines::sizemismatch(int oldwidth, int oldheight, int newwidth, int newheight) {
    printlog("WARNING: size mismatch (orig %dx%d, new %dx%d)\n", oldwidth, oldheight, newwidth, newheight);
}

void ShpiBuildLines::nopalette() {
    printlog("WARNING: no palette in pack file\n");
}

void ShpiBuildLines::externalpalette() {
    printlog("using supplied external palette file\n");
}

void ShpiBuildLines::newpalette() {
    printlog("creating new palette\n");
}

void ShpiBuildLines::remapping() {
    printlog("palettes are different, remapping...\n");
}

// Does nothing when no line is open, so callers need not check. budget_ may stay stale because
// copying sets it again when it starts a run.
void ShpiBuildLines::endrun() {
    if (run_) printlog("\n");
    run_ = false;
}

} // namespace nardex
