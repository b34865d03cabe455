#pragma once

// Where the named fields of an alert record stand, one table the chain
// window sets and hands copies of to the alert dialogs.

namespace halv::optionchains {

struct AlertFieldPositions {
    int enabled = 0;
    int type = 1;
    int watchedColumn = 4;
    int watchedOption = 3;
    int type1OtherColumn = 9;
    int type1Operator = 6;
    int type1OtherOption = 8;
    int type2OtherColumn = 10;
    int type2Operator = 7;
    int type2OtherOption = 9;
    int type2Percent = 6;
    int type3OtherColumn = 11;
    int type3Operator = 8;
    int type3OtherOption = 10;
    int type3Value = 6;
    int type4Operator = 6;
    int type4Value = 8;
};

} // namespace halv::optionchains
