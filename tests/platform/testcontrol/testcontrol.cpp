// A control library built only for the tests. Its control records every
// property put and message it receives in its "received" property, so a test
// can check what its host gave it. A second class refuses to be made.
#include "common/popupdialog.h"
#include "platform/controlplugin.h"
#include "platform/dialogs.h"
#include "platform/windowmessages.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace halv;

namespace {

constexpr DispId kDispHostCaption = 3;
constexpr DispId kDispTickerResize = 5;
const QSize kPreferredHostSize(420, 260);

class TestControl : public HostedControl {
public:
    explicit TestControl(QWidget* host) : HostedControl(host)
    {
        auto* layout = new QVBoxLayout(this);
        m_symbolBox = new QLineEdit(this);
        m_symbolBox->setObjectName(QStringLiteral("symbolBox"));
        m_status = new QLabel(QStringLiteral("Test control"), this);
        m_status->setObjectName(QStringLiteral("status"));
        layout->addWidget(m_symbolBox);
        layout->addWidget(m_status, 1);
        setFocusProxy(m_symbolBox);
        setAutoFillBackground(true);
        setProperty("received", QStringList());
    }

    ~TestControl() override { destroyHandle(); }

    HResult putProperty(DispId id, const QVariant& value) override
    {
        switch (id) {
        case kDispStockSymbol: {
            if (!value.canConvert<QString>())
                return DISP_E_TYPEMISMATCH;
            const QString symbol = value.toString().toUpper();
            m_symbolBox->setText(symbol);
            m_status->setText(QStringLiteral("Symbol: %1").arg(symbol));
            record(QStringLiteral("put 1 %1").arg(symbol));
            return S_OK;
        }
        case kDispResizeParentWindow:
        case kDispTickerResize: {
            const bool on = value.toBool();
            record(QStringLiteral("put %1 %2").arg(id).arg(on ? "true" : "false"));
            if (on && hostWindow())
                hostWindow()->resize(kPreferredHostSize);
            return S_OK;
        }
        case kDispHostCaption:
            if (!hostWindow())
                return E_FAIL;
            hostWindow()->setWindowTitle(value.toString());
            record(QStringLiteral("put 3 %1").arg(value.toString()));
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override
    {
        if (msg == WM_POPUP_RETURN_KEY) {
            const QString symbol = m_symbolBox->text().trimmed().toUpper();
            record(QStringLiteral("return %1").arg(symbol));
            return 0;
        }
        if (msg == registerWindowMessage(QStringLiteral("HALV TEST CONTROL ASKS"))) {
            // A question of the control's own on the stack, as its callers
            // ask theirs; with "nested" set its answer asks a second one.
            QDialog question(this);
            question.setObjectName(QStringLiteral("question"));
            if (property("nested").toBool())
                QTimer::singleShot(0, &question, [this, &question] {
                    QDialog inner(&question);
                    inner.setObjectName(QStringLiteral("inner"));
                    const int answer = Dialogs::execModal(inner);
                    record(QStringLiteral("inner answered %1 %2").arg(answer).arg(question.isVisible() ? "open" : "ended"));
                });
            const int answer = Dialogs::execModal(question);
            // The control goes on after the answer, as every caller does.
            record(QStringLiteral("answered %1").arg(answer));
            m_status->setText(QStringLiteral("Answered"));
            return answer;
        }
        if (msg == WM_POPUP_CLOSING) {
            record(QStringLiteral("closing %1").arg(hostWindow() && hostWindow()->isVisible() ? "shown" : "hidden"));
            // A test sets "keepOpen" to stand for unsaved work the user could not save.
            return property("keepOpen").toBool() ? kPopupKeepOpen : 0;
        }
        record(QStringLiteral("msg 0x%1 %2 %3").arg(msg, 0, 16).arg(wParam).arg(lParam));
        return 0;
    }

private:
    void record(const QString& what)
    {
        QStringList got = property("received").toStringList();
        got.append(what);
        setProperty("received", got);
    }

    QLineEdit* m_symbolBox;
    QLabel* m_status;
};

const ControlEntry kControls[] = {
    {"Halv.TestControl.1", "{6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11}", "Halv Test Control", kSafeCategories,
     &makeControl<TestControl>},
    {"Halv.TestControl.Refusing.1", "{6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F12}",
     "Halv Test Control that is never made", {}, nullptr},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
