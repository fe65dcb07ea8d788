#pragma once

class QString;
class QWidget;

// Saves a picture of `window` as `name`.png into the folder VEXLO_TEST_ARTIFACTS names;
// nothing is saved when it is not set. A picture that cannot be written fails the test.
void saveArtefact(QWidget* window, const QString& name);
