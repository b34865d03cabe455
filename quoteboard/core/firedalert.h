#pragma once

// A fired alert as the alert table posts it to the main frame (sixteen
// comma-separated fields), and the notice's texts made from it.

#include <QDateTime>
#include <QString>

#include <vector>

namespace halv {

struct FiredAlert {
    QString operationText;
    QString symbol;
    double value = 0, last = 0, bid = 0, ask = 0, threshold = 0;
    QString fieldName;
    int sound = 0;
    bool repeatSound = false;
    bool sendEmail = false;
    bool omitEmailBody = false;
    QString soundFile;
    QString emailAddress;
    int index = 0;
    QString otherThresholds; // "%lf-" per other threshold

    static FiredAlert Parse(const QString& text);
    bool IsNews() const;
    // The other thresholds, negative ones included.
    std::vector<double> OtherThresholds() const;
    QString NoticeText(const QDateTime& firedAt) const;
    QString Subject() const;
};

} // namespace halv
