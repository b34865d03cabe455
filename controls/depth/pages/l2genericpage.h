#pragma once

// The "Generic" page of the depth settings sheet: the list font, the grid
// lines of the three kinds of pane and the sticky links.

#include "common/propertypage.h"
#include "controls/depth/engine/l2settings.h"

class QCheckBox;
class QLabel;

namespace halv::depth {

class CL2GenericPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CL2GenericPage(CL2Settings& settings, QWidget* parent = nullptr);

    // "%s, %dpt %s %s": face, points, "Bold" at weight 700, "Italic".
    static QString FontText(const L2Font& font);

    void OnInitPage() override;
    void OnOK() override;
    void OnSelectFont();

    const L2Font& PageFont() const { return m_font; }

private:
    struct Box {
        int id;
        bool CL2Settings::*flag;
        QCheckBox* box;
    };

    CL2Settings& m_settings;
    L2Font m_font;
    QLabel* m_fontText = nullptr;
    std::vector<Box> m_boxes;
};

} // namespace halv::depth
