#pragma once

// One transaction: a buy or sell of an investment, or a deposit or
// withdrawal of the portfolio's cash. Values and their texts both live here;
// the texts are what lists show and the file stores.

#include "controls/portfolio/engine/anno.h"
#include "platform/oledatetime.h"
#include "platform/profilefile.h"

#include <QString>
#include <QStringList>
#include <list>
#include <memory>

namespace halv::portfolio {

class CInvestment;
class CPortfolio;

class CTrans {
public:
    CTrans() = default;
    virtual ~CTrans() = default;
    CTrans(const CTrans&) = delete;
    CTrans& operator=(const CTrans&) = delete;

    // Values from the texts (after a file or a dialog set them).
    void ParseFields();
    // A note, or none for an empty text.
    void SetAnnotation(const QString& text);
    QString AnnotationText() const { return m_anno ? m_anno->m_text : QString(); }
    bool HasAnnotation() const { return m_anno != nullptr; }
    bool IsCash() const;
    bool IsBuySide() const;  // Buy, Short Buy
    bool IsSellSide() const; // Sell, Short Sell

    int m_type = 0;
    OleDateTime m_date = OleDateTime::Invalid();
    double m_shares = 0.0;
    double m_price = 0.0;
    double m_value = 0.0;
    double m_commission = 0.0;
    double m_total = 0.0;
    QString m_typeText, m_sharesText, m_priceText, m_valueText, m_commissionText, m_totalText, m_dateText;
    QString m_transName;
    // The file's texts of the shares and the commission, which the shown
    // texts round: a save writes them back while the values are theirs.
    QString m_sharesFileText, m_commissionFileText;
    // Its section as the file held it, for the same reason as an investment's.
    ProfileFile::KeptLines m_fileLines;
    std::unique_ptr<CAnno> m_anno;
    CInvestment* m_investment = nullptr;
    CPortfolio* m_portfolio = nullptr;
    bool m_active = true;
};

using TransList = std::list<CTrans*>;

} // namespace halv::portfolio
