#include "tools/language_folder_writer.h"

namespace tools {

const char* const kLanguageCodes[5] = {"en", "de", "es", "fr", "it"};

bool WriteLanguageFolder(const std::string& folder, const LanguageTexts& texts,
                         TextEncoding encoding) {
  bool ok = WriteTextTable(folder + "/texts_games.txt", texts.games, encoding);
  ok = WriteTextTable(folder + "/texts_controll_menu.txt", texts.menu, encoding) && ok;
  return ok;
}

LanguageTexts DemoLanguageTexts(const std::string& code) {
  struct Words {
    const char* code;
    const char* play;
    const char* score;
    const char* options;
    const char* back;
  };
  static const Words kWords[] = {
      {"en", "Play", "Score: %d", "Options", "Back"},
      {"de", "Spielen", "Punkte: %d", "Einstellungen für Größe", "Zurück"},
      {"es", "Jugar", "Puntuación: %d", "Opciones", "Atrás ¿sí?"},
      {"fr", "Jouer", "Score : %d", "Réglages à côté", "Retour"},
      {"it", "Gioca", "Punteggio: %d", "Opzioni", "Indietro è più"},
  };
  const Words* w = &kWords[0];
  for (const Words& words : kWords)
    if (code == words.code) w = &words;
  LanguageTexts texts;
  texts.games = {{"", U"// " + FromUtf8(w->code)},
                 {"PLAY", FromUtf8(w->play)},
                 {"SCORE", FromUtf8(w->score)}};
  if (code == "en") {
    // What the game's notices say when a capsule is caught.
    static const char* const kBonusTexts[][2] = {
        {"three_balls", "Three balls"},         {"faster_balls", "Faster balls"},
        {"slower_balls", "Slower balls"},       {"wider_paddle", "Wider paddle"},
        {"narrower_paddle", "Narrower paddle"}, {"super_ball", "Super ball"},
        {"spike_ball", "Spike ball"},           {"bomb", "Bomb"},
        {"bigger_balls", "Bigger balls"},       {"smaller_balls", "Smaller balls"},
        {"rocket_launcher", "Rocket launcher"}, {"laser", "Laser"},
        {"machine_gun", "Machine gun"},         {"magnetic_paddle", "Magnetic paddle"},
        {"normal_ball", "Normal ball"},         {"protective_wall", "Protective wall"},
        {"camera_shake", "Camera shake"},       {"extra_points", "Extra points"},
        {"next_level", "Next level"},           {"life", "Extra life"}};
    texts.games.push_back({"brx_bonus_header", U"bonus!"});
    for (const auto& bonus : kBonusTexts)
      texts.games.push_back({std::string("brx_bonus_") + bonus[0], FromUtf8(bonus[1])});
  }
  texts.menu = {{"main/options", FromUtf8(w->options)},
                {"main/back", FromUtf8(w->back)},
                {"PLAY", U"menu copy"}};
  return texts;
}

}  // namespace tools
