/*
 * Declares typed load and save pairs over the registry base class, so callers deal in settings and
 * not in paths. Loads return their values through reference parameters and overwrite whatever the
 * caller had in them. The saves are const as well, because they change the registry and not the
 * object.
 */
#pragma once

#include "common/halvregbase.h"

#include <QString>

namespace halv::scan {

// The scanner's settings under "...\Applications\MarketScan\". Holds
// nothing of its own; a missing value reads as its default.
class CMarketScanReg : public CHalvRegBase {
public:
    void LoadScoutboardSettings(QString& fieldLabel, int& direction, int& exchange, int& rowCount) const;
    void SaveScoutboardSettings(const QString& fieldLabel, int direction, int exchange, int rowCount) const;
    // filterPreferreds travels as an int because it is stored as one; the document keeps its own
    // flag as a bool.
    void LoadCustomSettings(int& exchange, int& rowCount, int& filterPreferreds) const;
    void SaveCustomSettings(int exchange, int rowCount, int filterPreferreds) const;
    int GetSettingsTabSelected() const;
    void SetSettingsTabSelected(int tab) const;

    // criterion: 0, 1 or 2 for "Criteria1" to "Criteria3".
    void LoadCriteria(int criterion, QString& fieldLabel, QString& conditionLabel, QString& value1,
                      QString& value2) const;
    // Replaces all four values of the criterion, so a cleared box has to be passed as an empty
    // string to clear the stored one.
    void SaveCriteria(int criterion, const QString& fieldLabel, const QString& conditionLabel,
                      const QString& value1, const QString& value2) const;
    // The names count from 1 and the index from 0: LoadCriteria1 reads criterion 0, LoadCriteria3
    // criterion 2.
    void LoadCriteria1(QString& f, QString& c, QString& v1, QString& v2) const { LoadCriteria(0, f, c, v1, v2); }
    void LoadCriteria2(QString& f, QString& c, QString& v1, QString& v2) const { LoadCriteria(1, f, c, v1, v2); }
    void LoadCriteria3(QString& f, QString& c, QString& v1, QString& v2) const { LoadCriteria(2, f, c, v1, v2); }
    // Shifted by one like the loads, so SaveCriteria1 writes what LoadCriteria1 reads.
    void SaveCriteria1(const QString& f, const QString& c, const QString& v1, const QString& v2) const { SaveCriteria(0, f, c, v1, v2); }
    void SaveCriteria2(const QString& f, const QString& c, const QString& v1, const QString& v2) const { SaveCriteria(1, f, c, v1, v2); }
    void SaveCriteria3(const QString& f, const QString& c, const QString& v1, const QString& v2) const { SaveCriteria(2, f, c, v1, v2); }

    // Three separate flags, kept as ints; kBarShown is the value each one has until it is saved.
    void LoadBars(int& toolBar, int& statusBar, int& settings) const;
    void SaveBars(int toolBar, int statusBar, int settings) const;
    // All four 0: no position saved.
    void LoadWindowRect(int& left, int& top, int& right, int& bottom) const;
    void SaveWindowRect(int left, int top, int right, int bottom) const;

    // The full path of a value below the scanner's key.
    static QString PathOf(const QString& subKey, const QString& valueName);
};

} // namespace halv::scan
