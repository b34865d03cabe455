/*
 * Turns a transaction's texts into numbers and looks after its optional note. ParseFields also
 * rewrites some texts in their shown form, so the numbers must be read before the texts are
 * replaced.
 */
#include "controls/portfolio/engine/trans.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolioconstants.h"

namespace halv::portfolio {

bool CTrans::IsCash() const { return m_type == kDeposit || m_type == kWithdrawal; }
bool CTrans::IsBuySide() const { return m_type == kBuy || m_type == kShortBuy; }
bool CTrans::IsSellSide() const { return m_type == kSell || m_type == kShortSell; }

void CTrans::SetAnnotation(const QString& text)
{
    if (text.isEmpty()) {
        m_anno.reset();
        return;
    }
    if (!m_anno) {
        m_anno = std::make_unique<CAnno>();
        m_anno->m_trans = this;
    }
    m_anno->m_text = text;
}

void CTrans::ParseFields()
{
    if (!m_date.ParseDateTime(m_dateText.toStdString()))
        m_date = OleDateTime::Invalid();
    // A type text that matches no entry leaves the type at kBuy. The position in the table is the
    // type's code.
    m_type = kBuy;
    for (int code = 0; code < int(kTransTypeTexts.size()); ++code)
        if (m_typeText == kTransTypeTexts[std::size_t(code)])
            m_type = code;
    // Share types have the codes up to kShortSell; cash types come after it and take only their
    // total from the text.
    if (m_type <= kShortSell) {
        // The value as written; only the shown text rounds.
        m_shares = ReadAmount(m_sharesText);
        m_sharesText = FormatShares(m_shares);
        m_price = ReadAmount(m_priceText);
        // Uses the unrounded shares, so the value can differ slightly from the product of the
        // shown texts.
        m_value = m_shares * m_price;
        m_valueText = FormatAmount(m_value, 4);
        m_commission = ReadAmount(m_commissionText);
        m_commissionText = FormatAmount(m_commission, 2);
    }
    m_total = ReadAmount(m_totalText);
}

} // namespace halv::portfolio
