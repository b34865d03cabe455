#pragma once

// How every library of the suite declares its logging category: the name is
// "halv." and the library's place in the tree ("halv.controls.depth",
// "halv.outside.grid"), and the default level is one of two. A quiet
// category prints nothing below critical until Qt's logging rules switch it
// on (QT_LOGGING_RULES="halv.*=true"); a loud one prints its warnings by
// default, for failures a user must hear of even without rules. The README
// lists every category with its level.

#include <QLoggingCategory>

#define HALV_LOG_CATEGORY(name, place) Q_LOGGING_CATEGORY(name, "halv." place, QtCriticalMsg)
#define HALV_LOUD_LOG_CATEGORY(name, place) Q_LOGGING_CATEGORY(name, "halv." place, QtWarningMsg)
