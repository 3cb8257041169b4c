// The lines an SHPI build prints ("-c", "-r", "-rp" and the face tool): each step the builder
// reports becomes its line at the moment it happens.
#pragma once

#include "containers/shpibuild.h"

namespace nardex {

class ShpiBuildLines : public ShpiBuildReport {
public:
    void scanningsource() override;
    void readinginputs() override;
    void inputread(const decodedimage& input, std::size_t filesize) override;
    void buildingfile(const std::string& outname) override;
    void replacing(const std::string& entry, const decodedimage& input) override;
    void adding(const decodedimage& input) override;
    void copying(const std::string& entry) override;
    void built(int copied, int replaced, int added, bool compressed) override;
    void corruptpaletteoffset(std::size_t offset, std::size_t recordsize) override;
    void sizemismatch(int oldwidth, int oldheight, int newwidth, int newheight) override;
    void nopalette() override;
    void externalpalette() override;
    void newpalette() override;
    void remapping() override;

private:
    // Entries copied one after another share a "copying" line, wrapped before 80 columns and
    // ended when anything else is printed.
    void endrun();
    bool run_ = false;
    int budget_ = 0;
};

} // namespace nardex
