#pragma once

// A control's id kept as its object name, so tests find it by number.

#include <QString>

namespace halv::optionchains {

template <class W>
W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace halv::optionchains
