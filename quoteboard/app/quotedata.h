/*
 * Declares the export options dialog, which keeps its choices in its widgets and hands them out as
 * one options value.
 */
#pragma once

// "Quote Data Options": how a list is exported.

#include "quoteboard/core/listexporter.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace halv {

class CQuoteData : public QDialog {
    Q_OBJECT
public:
    // These numbers become the widgets' object names; the radio choices in Options() are group
    // positions instead.
    enum ControlId {
        kTemplateId = 137,
        kAppendId = 1018,
        kOverwriteId = 1019,
        kCommaId = 1013,
        kTabId = 1014,
        kHeadersId = 1016,
        kDataId = 1022,
        kFormulasId = 1023,
    };

    explicit CQuoteData(QWidget* parent = nullptr);

    CListExporter::Options Options() const;

private:
    QButtonGroup* m_fileMode = nullptr;
    QButtonGroup* m_delimiter = nullptr;
    QButtonGroup* m_content = nullptr;
    QCheckBox* m_headers = nullptr;
};

} // namespace halv
