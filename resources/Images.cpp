#include "resources/Images.h"

#include "resources/ResourceIds.h"

namespace kestrel {

namespace {

// clang-format off: one row of pixels a line.
// A kestrel hovering over a database.
const char* const kAppIcon[] = {
    "32 32 27 1 ",
    "  c #512809",
    ". c #6A360E",
    "X c #4A352B",
    "o c #7D4111",
    "O c #5F4C41",
    "+ c #615149",
    "@ c #475B79",
    "# c #914C13",
    "$ c #AD5B19",
    "% c #B9621B",
    "& c #1E4F8F",
    "* c #235698",
    "= c #285CA2",
    "- c #3068B1",
    "; c #537095",
    ": c #6F7886",
    "> c #4878B4",
    ", c #3977C8",
    "< c #5485BE",
    "1 c #5C8DC5",
    "2 c #6C9ACE",
    "3 c #77A7DB",
    "4 c #7FAFE2",
    "5 c #88B0DB",
    "6 c #8DBDEF",
    "7 c #91C1F2",
    "8 c None",
    "88888888888888888888888888888888",
    "8888888888888888888888888888888 ",
    "888888888888888888888888888888  ",
    "88888888888888888888888888888  8",
    "8888888888 8888888888   8888 # 8",
    "88888888888   888888 #$# 88 #.88",
    "888888888888    888 #%%%#. #$ 88",
    "88888888888888 ....#%%%%%##$#888",
    "8888888888888888..$%%%%%%%%$.888",
    "88888888888888888X.$%%%%%%%. 888",
    "88888=;>11222221<>@X#$%%%$. 8888",
    "888-1366677677777655+.%%# 888888",
    "88-577766667677676775O#%.8888888",
    "88>677777677766667677:#$.8888888",
    "88*>36677767777676763;.# 8888888",
    "88---->12334544322>>--XX88888888",
    "88-,,,,--=---------,,,=&88888888",
    "88=,,,,,,,,,,,,,,,,,,,-*88888888",
    "88-,,,,,,,,,,,,,,,,,,,-&88888888",
    "8&=--------------------&88888888",
    "8&*========***=*=====**&88888888",
    "8&*=-,,,,,,,,,,,,,,,--*&88888888",
    "88=====---,,,,,,---=*==&88888888",
    "8&=,--==***&*&&****=-,-&88888888",
    "8&**===*&&*&&&&&*=*=***&88888888",
    "8&*=----,--,---,------*&88888888",
    "88**=-,,,,,,,,,,,,,--*&&88888888",
    "88*--**===-----===**=-=&88888888",
    "88&*=----======----,-*&888888888",
    "888&&*==--------==*&&&8888888888",
    "888888&&&&&&&&&&&&&8888888888888",
    "88888888888888888888888888888888",
};

// A printer with a sheet going in and one coming out.
const char* const kPrintButton[] = {
    "16 15 6 1",        "  c None",         ". c #000000",      "g c #808080",
    "n c #00C000",      "s c #C0C0C0",      "w c #FFFFFF",      "                ",
    "    ........    ", "    .wwwwww.    ", "    .w....w.    ", "    .wwwwww.    ",
    "  ............  ", " .ssssssssssss. ", " .ssssssssssns. ", " .ssssssssssss. ",
    " .gggggggggggg. ", " .............. ", "   .wwwwwwww.   ", "   .w......w.   ",
    "   .wwwwwwww.   ", "   ..........   ",
};

// A question mark in a blue disc.
const char* const kAboutButton[] = {
    "16 15 4 1",        "  c None",         "b c #2F6DB5",      "d c #1F4F8F",
    "w c #FFFFFF",      "      dddd      ", "    ddbbbbdd    ", "   dbbbbbbbbd   ",
    "  dbbbwwwwbbbd  ", " ddbbwwbbwwbbdd ", " dbbbbbbbwwbbbd ", " dbbbbbbwwbbbbd ",
    " dbbbbbwwbbbbbd ", " dbbbbbwwbbbbbd ", " dbbbbbbbbbbbbd ", " ddbbbbwwbbbbdd ",
    "  dbbbbwwbbbbd  ", "   dbbbbbbbbd   ", "    ddbbbbdd    ", "      dddd      ",
};

// clang-format on

}  // namespace

const char* const* GetIconImage(int nID) {
    return nID == IDR_MAINFRAME ? kAppIcon : nullptr;
}

const char* const* GetToolbarButtonImage(int nCmd) {
    switch (nCmd) {
        case ID_FILE_PRINT:
            return kPrintButton;
        case ID_APP_ABOUT:
            return kAboutButton;
        default:
            return nullptr;
    }
}

}  // namespace kestrel
