/*
 * Declares a page without data of its own, just a reference to the start page for the back flag
 * and the sponsor library.
 */
#pragma once

// The new-list wizard's closing page.

#include "quoteboard/app/wiznewqbpage.h"

namespace halv {

class CWizNewQBStart;

class CWizNewQBFinish : public CWizNewQBPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 10101;
    static constexpr int kBackId = 1021;

    explicit CWizNewQBFinish(CWizNewQBStart& start, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CWizNewQBStart& m_start;
};

} // namespace halv
