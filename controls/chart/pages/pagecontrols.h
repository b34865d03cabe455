#pragma once

// Small makers of the settings pages' controls: a control's id becomes its
// object name, so tests find it as the dialog's item.

#include <QSpinBox>
#include <QString>

namespace halv::chart {

template <typename W> W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

inline QSpinBox* MakeSpin(QWidget* parent, int id, int min, int max)
{
    auto* box = Named(new QSpinBox(parent), id);
    box->setRange(min, max);
    box->setMinimumWidth(64);
    return box;
}

} // namespace halv::chart
