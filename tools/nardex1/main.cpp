// nardex1: the outside archive tool's place (extract, insert and rebuild BIG archive members).
#include "gameformats/bigarchivetool.h"
#include "tools/toolmain.h"

int main(int argc, char** argv) {
    return kittools::runToolBody("nardex1", [&] { return kittools::nardex1(kittools::toolWords(argc, argv)); });
}
