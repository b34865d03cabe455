#pragma once

#include <QString>

namespace halv::portfolio {

class CTrans;

// A note attached to one transaction.
class CAnno {
public:
    virtual ~CAnno() = default;
    QString m_text;
    CTrans* m_trans = nullptr;
};

} // namespace halv::portfolio
