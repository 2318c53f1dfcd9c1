"""Opens every PNG that ui-snapshot wrote with Pillow and checks that each
has the size the tool reported and is more than a flat field: the frame,
the texts and the pictures give it many colours and some dark pixels."""
import subprocess
import sys
import tempfile

from PIL import Image

EXPECTED = {
    "about.png", "status_40.png", "ipm_launch.png", "message_box_error.png", "message_box_question.png",
    "message_box_warning.png", "message_box_information.png", "engine_error_4.png",
    "menu_bar.png", "popup_menu.png",
    "list_box.png", "combo_box_open.png", "list_view.png",
    "save_dialog.png",
    "scroll_view.png",
    "magnifier.png", "rulers_inch.png", "rulers_mm.png",
    "sharing_general_page.png", "sharing_sharing_page.png", "sharing_manage_page.png",
    "sharing_users_dialog.png", "sharing_add_user.png", "sharing_modify_user.png",
    "preview_100_inch.png", "preview_400_mm.png",
    "preview_100_inch_palette.png", "preview_400_mm_palette.png",
    "sharing_main_window.png", "sharing_settings_restricted.png", "sharing_manage_error.png",
    "control_panel_full.png", "control_panel_ipm.png", "control_panel_match.png",
    "control_panel_line_art.png",
    "chooser_scanners.png", "chooser_user.png",
    "preview_dpi_dialog.png", "preview_size_dialog.png",
    "job_list.png",
    # The popup menu buttons and the menus they open.
    "popup_button_value.png", "popup_button_hover.png", "popup_button_disabled.png",
    "popup_button_long_value.png", "popup_button_title.png",
    "popup_menu_scan_mode_prepared.png", "popup_menu_resolution_checked.png",
    # VentoraMatch
    "printer_profile_menu.png",
    # The separation program's launch and result wait.
    "status_ipm_launch.png", "status_ipm_wait.png",
    "preview_frame_percent.png", "preview_frame_inch.png",
    # The enhancement dialog's pages for a colour job.
    "enhancement_curves.png", "enhancement_hue.png", "enhancement_neutralise.png",
    # The enhancement dialog's tone pages.
    "levels_grey.png", "balance.png", "histogram_drag.png",
    # The numeric frame dialog with its dial turned.
    "frame_dialog_turned.png",
    # The whole enhancement dialog: a colour job on each page, a grey job on levels.
    "enhance_levels.png", "enhance_curves.png", "enhance_neutralise.png", "enhance_hue.png",
    "enhance_balance.png", "enhance_levels_grey.png",
    # The unsharp mask, custom resolution, custom descreen and orientation dialogs.
    "unsharp_mask_dialog.png", "custom_resolution_dialog.png", "custom_descreen_dialog.png",
    "rotate_flip_dialog.png",
    # The job information, scan mode, scanner information, warning and
    # rename dialogs.
    "job_info_dialog.png", "scan_mode_dialog.png", "scanner_info_dialog.png",
    "reset_warning_dialog.png", "no_frame_warning_dialog.png", "rename_dialog.png",
    # The information window with its magnifier full.
    "info_window_rgb.png", "info_window_hsl.png",
    # The proof window: a turned frame, a mirrored one at its own proportions.
    "proof_turned.png", "proof_mirrored.png",
    # The output file with JPEG and with TIFF chosen; Load and Save Settings.
    "output_file_jpeg.png", "output_file_tiff.png", "load_settings.png", "save_settings.png",
}


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        out = subprocess.run([tool, folder], check=True, capture_output=True, text=True).stdout
        seen = set()
        for line in out.splitlines():
            name, width, height = line.split()
            seen.add(name)
            with Image.open(f"{folder}/{name}") as image:
                image.load()
                assert image.format == "PNG", name
                assert image.size == (int(width), int(height)), (name, image.size, width, height)
                rgb = image.convert("RGB")
                colours = rgb.getcolors(maxcolors=1 << 20)
                assert colours is not None and len(colours) >= 8, (name, len(colours or []))
                dark = sum(n for n, (r, g, b) in colours if r + g + b < 200)
                assert dark >= 20, (name, dark)
        assert seen == EXPECTED, sorted(EXPECTED ^ seen)
    print("ok:", len(seen), "snapshots")


if __name__ == "__main__":
    main()
