// The --help texts. Kept apart from the parser so that the option table stays readable.

#include "cli/arguments.h"

namespace duovex::cli {

// Maps a command to its complete help text and returns it as one string. Nothing is printed here,
// so the caller decides where the text goes. The switch returns directly for commands that have a
// page of their own, and the rest break out of it to the general summary at the end. The pages are
// fixed literals that read no option table or constant, so a changed option, default or range has
// to be carried over by hand.
std::string UsageText(Command command) {
  switch (command) {
    // Adjacent literals are joined with nothing between them, so each printed line needs its own
    // \n. Descriptions start after 25 characters, and an option too long for that pushes its text
    // right or onto the next line. The doubled backslashes print as one: \\t in the source shows
    // as \t. The extension names repeat kImageExtensions, with the first five as the standard set,
    // and must be kept in step with it.
    case Command::kScan:
      return "Usage: duovex-cli scan [OPTIONS]\n"
             "Collects, fingerprints and compares the images of the folder lists and prints\n"
             "the similar pairs, the better file first.\n"
             "\n"
             "  --home DIR             folder holding Data/ and Garbage/ (default: the\n"
             "                         folder of duovex-cli)\n"
             "  --new DIR              a new folder (repeatable)\n"
             "  --scanned DIR          an already scanned folder (repeatable)\n"
             "  --exclude DIR          a folder to leave out (repeatable)\n"
             "  --no-subfolders        take the folders above without their subfolders\n"
             "                         (without any folder option the lists of\n"
             "                         Data/Options.ini are used)\n"
             "  --difference N         largest difference of similar images (0..200)\n"
             "  --hwmlp X              tolerance of the height/width ratio (e.g. 1.1)\n"
             "  --cut-fields, --no-cut-fields\n"
             "                         cut uniform borders before fingerprinting, or not\n"
             "  --extra-formats, --no-extra-formats\n"
             "                         also find png, webp, tif, tiff, heic, heif, avif and\n"
             "                         jxl pictures, or only bmp, gif, jpg, jpeg and ico\n"
             "  --resolution-effect R  weight of resolution against file size (0..10)\n"
             "  --smaller-file-is-better, --smaller-resolution-is-better\n"
             "  --format lines|tsv|json  output (default lines: \"NAME1 and NAME2\"; tsv\n"
             "                         writes TAB, CR, LF and backslash in paths as \\t, \\r,\n"
             "                         \\n and \\\\)\n"
             "  --save FILE            also write the results file (extension .RSL)\n"
             "  --auto-delete --yes    delete the worse file of every pair afterwards\n"
             "  --garbage DIR, --erase move deleted files to DIR, or erase them\n"
             "  --quiet                no progress line\n"
             "  --log                  print the operations log on standard error\n"
             "\n"
             "These settings apply to this run only; the settings file is not changed.\n"
             "Exit status: 0 done, 1 error, 2 usage error, 130 stopped by Ctrl-C.\n";
    // This page says "as for scan" for --format, --quiet and --log, so the scan page has to keep
    // explaining them.
    case Command::kLoad:
      return "Usage: duovex-cli load FILE [OPTIONS]\n"
             "Loads a results file (extension .RSL), rates its pairs again and prints them.\n"
             "\n"
             "  --home DIR             folder holding Data/ (default: the folder of duovex-cli)\n"
             "  --format lines|tsv|json  output, as for scan\n"
             "  --resolution-effect R, --smaller-file-is-better,\n"
             "  --smaller-resolution-is-better   rating settings for this load\n"
             "  --quiet, --log         as for scan\n";
    // Also leans on the scan page for --quiet and --log.
    case Command::kOptimizeDb:
      return "Usage: duovex-cli optimize-db [OPTIONS]\n"
             "Drops the database entries of files that no longer exist and prints the\n"
             "database size before and after.\n"
             "\n"
             "  --home DIR             folder holding Data/ (default: the folder of duovex-cli)\n"
             "  --quiet, --log         as for scan\n";
    // The escaped quotes print as plain ones, so the reader sees {"path", "error"}. The extra
    // formats are spelled out here a second time, so a new one goes into both this page and the
    // scan page.
    case Command::kFingerprint:
      return "Usage: duovex-cli fingerprint [--cut-fields] [--extra-formats] FILE...\n"
             "Decodes and fingerprints each file without touching the database and prints\n"
             "one JSON object per line. A file that fails gives {\"path\", \"error\"}; the\n"
             "command goes on and exits with 1 at the end.\n"
             "\n"
             "  --cut-fields           cut uniform borders first and print the crop values\n"
             "  --extra-formats        also read png, webp, tif, tiff, heic, heif, avif and jxl\n";
    // Both labels are named rather than covered by a default, which lets the compiler warn when a
    // new Command value has no case.
    case Command::kHelp:
    case Command::kVersion: break;
  }
  // Standing after the switch, this also gives a value that matches no label a valid string
  // instead of running off the end of the function.
  return "Usage: duovex-cli COMMAND [OPTIONS]\n"
         "Finds duplicate and visually similar images.\n"
         "\n"
         "Commands:\n"
         "  scan          collect, fingerprint and compare the folders, print the pairs\n"
         "  load FILE     print the pairs of a results file\n"
         "  optimize-db   drop database entries of files that no longer exist\n"
         "  fingerprint   print the fingerprint of image files\n"
         "\n"
         "duovex-cli COMMAND --help describes a command; --version prints the version.\n";
}

}  // namespace duovex::cli
