// nardex1: the outside archive tool's place (extract, insert and rebuild BIG archive members).
#include "archivetool.h"
#include "toolmain.h"

int main(int argc, char** argv) {
    return kittools::runtool("nardex1", [&] { return kittools::nardex1(kittools::toolwords(argc, argv)); });
}
