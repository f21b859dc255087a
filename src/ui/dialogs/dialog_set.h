#pragma once

class QWidget;

namespace gradix {

class Prompter;
class TAdImageForm;
class TKalibWin;
class TKalkMastDialog;
class TMstDialog;
class TScaleDialog;
class TSetScaleForm;
class TSetupReport;
class TStandartDialog;

// The modal dialogs of the editing features, created once at start-up over the main
// window (which owns them as their Qt parent) and wired to one another: "Определить" of
// the scale dialog opens the "Масштаб" dialog, whose "Калибр" opens the calibration
// window, which asks for the physical length.
struct DialogSet {
    DialogSet(QWidget *parent, Prompter &prompter);

    TStandartDialog *Standart;
    TScaleDialog *Scale;
    TMstDialog *Mst;
    TKalibWin *KalibWin;
    TKalkMastDialog *KalkMast;
    TAdImageForm *AdImage;
    TSetScaleForm *SetScale;
    TSetupReport *SetupReport;
};

} // namespace gradix
