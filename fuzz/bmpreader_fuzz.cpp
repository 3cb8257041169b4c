// Fuzz target for the BMP reader, in the console tool's forms and in every form. A file the
// console tool's forms accept must be read alike in every form.
#include "imagefuzz.h"

namespace {

bool everyform(nardex::decodedimage& image, const std::uint8_t* data, std::size_t size) {
    return nardex::decodebmp(image, data, size, nardex::BmpForms::every);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nardex::fuzzreader(nardex::decodebmp, data, size);
    nardex::fuzzreader(everyform, data, size);
    nardex::decodedimage own, every;
    if (nardex::decodebmp(own, data, size) &&
        (!nardex::decodebmp(every, data, size, nardex::BmpForms::every) || own.index != every.index ||
         own.rgb != every.rgb || (!own.index.empty() && own.palette != every.palette)))
        std::abort();
    return 0;
}
