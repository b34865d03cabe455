#pragma once

// The printed "Ledgera Report": the texts of the two lists as the window
// shows them, laid out on pages by CReportPlan.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

namespace halv::portfolio {

class CLedgeraReport {
public:
    QString m_name;
    QStringList m_summaryColumns;
    QList<QStringList> m_summaryRows;
    bool m_totals = false;
    QStringList m_totalsRow;
    // With a cash balance, its column is the last one here.
    QStringList m_detailColumns;
    QList<QStringList> m_detailRows;
    bool m_opening = false;
    QString m_openingBalance;

    // Draws every page; false when the printer failed.
    bool Print(QPrinter& printer) const;
    // Times New Roman, or the first face with its metrics that the desktop has.
    static QString Face();
    // The lines a page takes in that orientation.
    static int PageLimit(bool landscape);
};

} // namespace halv::portfolio
