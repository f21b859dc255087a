#include "dialogs/dialog_set.h"

#include "dialogs/ad_image_form.h"
#include "dialogs/kalib_win.h"
#include "dialogs/kalk_mast_dialog.h"
#include "dialogs/mst_dialog.h"
#include "dialogs/scale_dialog.h"
#include "dialogs/set_scale_form.h"
#include "dialogs/setup_report.h"
#include "dialogs/standart_dialog.h"

namespace gradix {

DialogSet::DialogSet(QWidget *parent, Prompter &prompter)
    : Standart(new TStandartDialog(parent))
    , Scale(new TScaleDialog(parent))
    , Mst(new TMstDialog(parent))
    , KalibWin(new TKalibWin(parent))
    , KalkMast(new TKalkMastDialog(parent))
    , AdImage(new TAdImageForm(parent))
    , SetScale(new TSetScaleForm(parent))
    , SetupReport(new TSetupReport(parent))
{
    Scale->SetMstDialog(Mst, &prompter);
    Mst->SetCalibration(&prompter, KalibWin);
    KalibWin->SetMeasureDialog(KalkMast, &prompter);
}

} // namespace gradix
