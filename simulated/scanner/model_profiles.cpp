// The scanner models the simulator can be: rows of the model table with the
// INQUIRY geometry and line-delay values each one reports.
#include "simulated/scanner/simulated_scanner.h"

namespace scanner {

std::vector<ModelProfile> builtin_model_profiles() {
    std::vector<ModelProfile> models;

    ModelProfile lumora525;  // IEEE-1394 flatbed with a film unit; colour delay
    lumora525.name = "Lumora 525";
    lumora525.vendor = "NELO";
    lumora525.product = "Lumora 525";
    lumora525.revision = "1.04";
    lumora525.layout = LineLayout::ColourDelay;
    lumora525.optical_x = 12;
    lumora525.optical_y = 24;
    lumora525.transparency[0] = 3000;
    lumora525.transparency[1] = 1200;
    lumora525.transparency[2] = 300;
    lumora525.transparency[3] = 900;
    lumora525.window_ready = 1;
    models.push_back(lumora525);

    ModelProfile lumora510;  // IEEE-1394 line-delay scanner: averaging, row gaps, stagger
    lumora510.name = "Lumora 510";
    lumora510.vendor = "NELO";
    lumora510.product = "Lumora 510";
    lumora510.revision = "2.10";
    lumora510.layout = LineLayout::LineDelay;
    lumora510.optical_x = 24;
    lumora510.optical_y = 24;
    lumora510.line_average = 2;
    lumora510.stagger = 3;
    lumora510.row_gap = 2;
    lumora510.window_ready = 0;
    lumora510.depth102 = 0x20;
    models.push_back(lumora510);

    ModelProfile lumora800;  // SCSI flatbed, whole lines
    lumora800.name = "Lumora 800";
    lumora800.vendor = "NELO";
    lumora800.product = "Lumora 800";
    lumora800.revision = "1.20";
    lumora800.layout = LineLayout::Plain;
    lumora800.optical_x = 8;
    lumora800.optical_y = 16;
    lumora800.flatbed_width = 850;
    lumora800.flatbed_length = 1400;
    lumora800.window_ready = 0;
    lumora800.max_resolution = 1600;
    models.push_back(lumora800);

    ModelProfile lumora900;  // SCSI flatbed and film scanner with a second lens area
    lumora900.name = "Lumora 900";
    lumora900.vendor = "NELO";
    lumora900.product = "Lumora 900";
    lumora900.revision = "1.01";
    lumora900.layout = LineLayout::Plain;
    lumora900.optical_x = 12;
    lumora900.optical_y = 24;
    lumora900.flatbed_width = 1200;
    lumora900.flatbed_length = 1700;
    lumora900.transparency[0] = 1200;
    lumora900.transparency[1] = 2400;
    lumora900.transparency[2] = 800;
    lumora900.transparency[3] = 1000;
    lumora900.second_area[0] = 3060;
    lumora900.second_area[1] = 0;
    lumora900.second_area[2] = 350;
    lumora900.second_area[3] = 1700;
    lumora900.window_ready = 1;
    models.push_back(lumora900);

    ModelProfile lumora530u;  // the line-delay scanner behind the USB bridge
    lumora530u.name = "Lumora 530U";
    lumora530u.vendor = "NELO";
    lumora530u.product = "Lumora 530U";
    lumora530u.revision = "1.30";
    lumora530u.layout = LineLayout::LineDelay;
    lumora530u.optical_x = 24;
    lumora530u.optical_y = 48;
    lumora530u.line_average = 3;
    lumora530u.stagger = 2;
    lumora530u.row_gap = 1;
    lumora530u.flags130 = 0x40;
    lumora530u.flags97 = 0x10;
    lumora530u.window_ready = 1;
    lumora530u.max_resolution = 4800;
    lumora530u.calibration_format = 1;  // the bridge's calibration lines are 24-bit colour
    models.push_back(lumora530u);

    return models;
}

}  // namespace scanner
