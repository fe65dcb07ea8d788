#pragma once

// The application's faces, as main() sets them, for a test that builds windows. A missing
// font file ends the test program with its path: text in another face would not be what
// the user sees. Calls after the first do nothing.
void requireDesignFaces();
