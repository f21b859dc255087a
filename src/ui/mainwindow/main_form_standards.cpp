// The buttons under the standards and scales grids follow what the workspace holds.
#include "mainwindow/main_form.h"
#include <QPushButton>

namespace gradix {

void TMainForm::UpdateStandardButtons()
{
    const int scales = m_workspace->Standard().GetScaleCount();
    const bool loaded = m_workspace->StandardLoaded() && m_workspace->StandardCount() > 0;
    m_editStdBut->setEnabled(loaded);
    // From 49 scales on no scale is added (49, not 50).
    m_addScalBut->setEnabled(loaded && scales < StandardContainer::MaxScales - 1);
    m_remScalBut->setEnabled(loaded && scales > 0);
    m_setImageButton->setEnabled(loaded && scales > 0);
    m_delStdBut->setEnabled(m_workspace->StandardCount() > 0);
    m_addStdBut->setEnabled(true);
    m_editScalBut->setEnabled(true);
}

} // namespace gradix
