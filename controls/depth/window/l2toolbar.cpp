/*
 * Keeps the recent symbols in an editable drop-down and carries them between sessions through one
 * comma-separated registry value. CreateSymbolBar builds the combo and loads the list,
 * SelectSymbol adds to it, and the destructor writes it back. Until CreateSymbolBar has run there
 * is no combo, and the reading methods then return empty results.
 */
#include "controls/depth/window/l2toolbar.h"

#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/window/l2combobox.h"
#include "controls/depth/engine/registrytext.h"
#include "platform/registrystore.h"

#include <QLineEdit>

namespace halv::depth {

CL2Toolbar::CL2Toolbar(QWidget* parent) : CGenericToolbar(QStringLiteral("Symbol"), parent)
{
    setObjectName(QStringLiteral("symbolBar"));
}

// Without a combo the bar was never filled, and saving would replace the stored list with an empty
// one.
CL2Toolbar::~CL2Toolbar()
{
    if (m_combo)
        SaveSymbols();
}

bool CL2Toolbar::CreateSymbolBar(QAction* symbolSearch)
{
    if (m_combo)
        return true;
    m_combo = new CL2ComboBox(this);
    m_combo->setMinimumWidth(100);
    addWidget(m_combo);
    if (symbolSearch)
        addAction(symbolSearch);
    LoadSymbols();
    m_combo->setFocus();
    return true;
}

QString CL2Toolbar::GetSymbolText() const { return m_combo ? m_combo->currentText() : QString(); }

void CL2Toolbar::SelectSymbol(const QString& symbol)
{
    if (!m_combo)
        return;
    int index = m_combo->findText(symbol, Qt::MatchFixedString);
    if (index < 0) {
        m_combo->insertItem(0, symbol);
        // New symbols go in at the top, while a symbol already listed keeps its place.
        index = 0;
    }
    m_combo->setCurrentIndex(index);
    // The edit field takes the listed spelling: with "MSFT" in the list, a typed "msft" becomes
    // "MSFT", with the cursor after the last letter.
    m_combo->lineEdit()->setText(m_combo->itemText(index));
    m_combo->lineEdit()->setCursorPosition(int(m_combo->itemText(index).size()));
}

QStringList CL2Toolbar::Symbols() const
{
    QStringList out;
    for (int i = 0; m_combo && i < m_combo->count(); ++i)
        out.append(m_combo->itemText(i));
    return out;
}

void CL2Toolbar::LoadSymbols()
{
    const auto text = ReadRegistryText(depth::kSettingsKey,
                                       QString::fromLatin1(depth::kSymbolsValue), depth::kListTextBytes);
    if (!text)
        return;
    m_combo->addItems(text->split(u','));
}

void CL2Toolbar::SaveSymbols() const
{
    QString text;
    for (const QString& s : Symbols())
        text += s + u',';
    // The loop above leaves a comma after the last symbol, so "A,B," becomes "A,B"; empty entries
    // at the end go too.
    while (text.endsWith(u','))
        text.chop(1);
    // A longer list would not be read back: keep the newest that fit.
    RegistryStore::writeString(RegRoot::CurrentUser, depth::kSettingsKey,
                               QString::fromLatin1(depth::kSymbolsValue),
                               CapCommaList(text, depth::kListTextBytes));
}

} // namespace halv::depth
