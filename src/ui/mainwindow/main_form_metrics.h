#pragma once

// Fixed sizes of the main window's panels, shared by its construction and its layout.
namespace gradix::main_form_metrics {

constexpr int kToolButtonWidth = 37;
constexpr int kToolButtonHeight = 34;
constexpr int kReferencePanelAllowance = 148; // the "Эталоны" page less its reference view
constexpr int kPropPanelHeight = 144;
constexpr int kFieldListHeight = 148;

} // namespace gradix::main_form_metrics
