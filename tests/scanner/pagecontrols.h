#pragma once

// Reaching and working a settings page's controls as the user does.

#include <QComboBox>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace scantest {

// A page's control by its id.
template <typename T>
T* child(const QWidget* parent, int id)
{
    T* w = parent->findChild<T*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// As the user picks an entry of a drop-down list.
inline void pick(QComboBox* list, const QString& label)
{
    const int index = list->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace scantest
