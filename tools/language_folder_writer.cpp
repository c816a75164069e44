/*
 * Builds the game's text tables in five languages and writes them as text files, one folder per
 * language. A language code is turned into a column number, the fixed translation tables are read
 * at that column, and the resulting lines go to WriteTextTable, which does the output for every
 * file here. Building and writing are kept apart, so a caller can change the lines or the encoding
 * in between. A second, much smaller set of demo texts is built from its own table, and a last
 * function writes sample files in several encodings as seeds for fuzzing the reader.
 */
#include "tools/language_folder_writer.h"

namespace tools {

// The position in this array is the language number used everywhere below: "en" is 0, "de" 1, "es"
// 2, "fr" 3, "it" 4. The columns of Translated follow the same order, so swapping two codes here
// without swapping the columns would put one language's texts under another's code. A sixth
// language needs this size, the size of Translated::text, the loop bound in LanguageIndex and a
// new text in each row to change together.
const char* const kLanguageCodes[5] = {"en", "de", "es", "fr", "it"};

// Writes the two tables of one language into the folder, in the given encoding for both, and
// returns true only when both writes report success. Nothing is undone after a failure: if the
// second table cannot be written, the first one stays as it was written. The credits are not part
// of LanguageTexts, so they need a separate call to WriteCredits.
bool WriteLanguageFolder(const std::string& folder, const LanguageTexts& texts,
                         TextEncoding encoding) {
  // The folder is joined with a slash here, so callers pass it without one at the end.
  bool ok = WriteTextTable(folder + "/texts_games.txt", texts.games, encoding);
  // The call stands to the left of &&, so the menu table is written even when the games table
  // failed. With "ok &&" in front, the short circuit would skip it. If the first write gives false
  // and this one true, the result is true && false, so the earlier failure is still reported.
  ok = WriteTextTable(folder + "/texts_controll_menu.txt", texts.menu, encoding) && ok;
  return ok;
}

// Builds a small pair of tables from one row of words chosen by the code, independent of the full
// translations further down. A code with no row of its own gets the English words. The two tables
// use a few keys that the full ones lack, such as "PLAY" and "main/options", so the result is no
// substitute for GameLanguageTexts. Only the exact code "en" adds the capsule notices: it yields
// 24 entries in games, and any other code yields 3.
LanguageTexts DemoLanguageTexts(const std::string& code) {
  // One row of demo words. The members are filled by position from the braces below, so their
  // order here has to match the order of the strings in each row. They point at string literals,
  // which live as long as the program, so nothing has to be freed.
  struct Words {
    // Compared with the requested code, and also written into the comment line at the top of the
    // games table.
    const char* code;
    const char* play;
    // Holds a "%d" for the number in each of the five rows. It is stored here as plain text and no
    // formatting takes place, so a changed translation has to keep the placeholder for whoever
    // fills it in.
    const char* score;
    // Goes into the menu table, unlike play and score, which go into the games table. The accented
    // letters make the byte count differ from the character count: "Einstellungen für Größe" has
    // 23 characters but takes 26 bytes in UTF-8, because ü, ö and ß need two bytes each.
    const char* options;
    const char* back;
  };
  // Static, so the rows are set up once and the pointer taken below stays valid for the whole
  // call. The strings are narrow literals that go through FromUtf8, so this source has to be saved
  // and compiled as UTF-8, or the accented letters would come out wrong. Each row other than the
  // English one holds such letters.
  static const Words kWords[] = {
      {"en", "Play", "Score: %d", "Options", "Back"},
      {"de", "Spielen", "Punkte: %d", "Einstellungen für Größe", "Zurück"},
      {"es", "Jugar", "Puntuación: %d", "Opciones", "Atrás ¿sí?"},
      {"fr", "Jouer", "Score : %d", "Réglages à côté", "Retour"},
      {"it", "Gioca", "Punteggio: %d", "Opzioni", "Indietro è più"},
  };
  // Starting on the English row means that w is never null, and that an empty or unknown code
  // needs no separate branch. The English row has to stay first for this to hold.
  const Words* w = &kWords[0];
  // The comparison is between a std::string and a C string, so it compares the characters and is
  // case-sensitive: "DE" finds no row and stays on English. The loop runs on after a match, so
  // with two rows of the same code the later one would win. The codes in the table are distinct,
  // which leaves at most one match.
  for (const Words& words : kWords)
    if (code == words.code) w = &words;
  LanguageTexts texts;
  // The assignment replaces the whole list, so it has to come before the push_back calls below.
  // The first entry has an empty key and carries a complete line in its text, here a comment such
  // as "// de". It takes the code from the row and not from the argument, so an unknown code is
  // labelled "// en", in keeping with the words that follow.
  texts.games = {{"", U"// " + FromUtf8(w->code)},
                 {"PLAY", FromUtf8(w->play)},
                 {"SCORE", FromUtf8(w->score)}};
  // This tests the argument and not the row found above. A code such as "pt" therefore gets the
  // English words but none of the notices, while "en" gets both.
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
    // The literal is already UTF-32, so it needs no FromUtf8, unlike the narrow strings in the
    // table above. The key is the one kGameTexts uses for the same header.
    texts.games.push_back({"brx_bonus_header", U"bonus!"});
    // The table holds only the end of each key. The prefix is put in front as a std::string,
    // because two C strings cannot be joined with +: "three_balls" becomes
    // "brx_bonus_three_balls". The 20 keys and their English texts also stand in kGameTexts, so a
    // renamed key or a reworded notice has to be changed in both places to keep the two sets
    // equal.
    for (const auto& bonus : kBonusTexts)
      texts.games.push_back({std::string("brx_bonus_") + bonus[0], FromUtf8(bonus[1])});
  }
  // The key "PLAY" stands in both tables on purpose of telling them apart: in games it has the
  // translated word, here the fixed text "menu copy". A lookup that goes to the wrong table, or a
  // reader that lets one table overwrite the other, shows up by the text it returns. The two keys
  // with a slash have the same path form as the keys of the real menu table.
  texts.menu = {{"main/options", FromUtf8(w->options)},
                {"main/back", FromUtf8(w->back)},
                {"PLAY", U"menu copy"}};
  return texts;
}

namespace {

// One text in the five languages, in the order of kLanguageCodes.
struct Translated {
  // The name under which the text is looked up, written out unchanged in each language. In
  // kCredits it becomes the section heading instead. It is no translation, so it must not vary
  // with the language.
  const char* key;
  // Indexed by the result of LanguageIndex. A row with fewer than five strings still compiles, and
  // the rest are then null pointers that would be passed to FromUtf8, so each row has to give all
  // five. A placeholder has to survive translation too: "menu_dataSetAside" has one "%s" in each
  // of its five texts, at a different place in the sentence.
  const char* text[5];
};

// What the game looks up in "texts_games.txt": the end texts, the capsule notices and
// their header.
const Translated kGameTexts[] = {
    {"brx_end_game_over", {"Game over", "Spiel vorbei", "Fin del juego", "Partie terminée", "Partita finita"}},
    {"brx_end_completed_map", {"Map completed!", "Karte geschafft!", "¡Mapa completado!", "Carte réussie !", "Mappa completata!"}},
    {"brx_bonus_header", {"bonus!", "als Bonus!", "de regalo", "en prime !", "in regalo!"}},
    {"brx_bonus_three_balls", {"Three balls", "Drei Bälle", "Tres bolas", "Trois balles", "Tre palline"}},
    {"brx_bonus_faster_balls", {"Faster balls", "Schnellere Bälle", "Bolas más rápidas", "Balles plus rapides", "Palline più veloci"}},
    {"brx_bonus_slower_balls", {"Slower balls", "Langsamere Bälle", "Bolas más lentas", "Balles plus lentes", "Palline più lente"}},
    {"brx_bonus_wider_paddle", {"Wider paddle", "Breiterer Schläger", "Paleta más ancha", "Raquette élargie", "Racchetta più larga"}},
    {"brx_bonus_narrower_paddle", {"Narrower paddle", "Schmalerer Schläger", "Paleta más estrecha", "Raquette rétrécie", "Racchetta più stretta"}},
    {"brx_bonus_super_ball", {"Super ball", "Superball", "Superbola", "Super balle", "Superpallina"}},
    {"brx_bonus_spike_ball", {"Spike ball", "Stachelball", "Bola de púas", "Balle à pointes", "Pallina chiodata"}},
    {"brx_bonus_bomb", {"Bomb", "Bombe", "Bomba", "Bombe", "Bomba"}},
    {"brx_bonus_bigger_balls", {"Bigger balls", "Größere Bälle", "Bolas más grandes", "Balles plus grosses", "Palline più grandi"}},
    {"brx_bonus_smaller_balls", {"Smaller balls", "Kleinere Bälle", "Bolas más pequeñas", "Balles plus petites", "Palline più piccole"}},
    {"brx_bonus_rocket_launcher", {"Rocket launcher", "Raketenwerfer", "Lanzacohetes", "Lance-roquettes", "Lanciarazzi"}},
    {"brx_bonus_laser", {"Laser", "Laserkanone", "Láser", "Canon laser", "Raggio laser"}},
    {"brx_bonus_machine_gun", {"Machine gun", "Maschinengewehr", "Ametralladora", "Mitrailleuse", "Mitragliatrice"}},
    {"brx_bonus_magnetic_paddle", {"Magnetic paddle", "Magnetschläger", "Paleta magnética", "Raquette magnétique", "Racchetta magnetica"}},
    {"brx_bonus_normal_ball", {"Normal ball", "Normaler Ball", "Bola normal", "Balle normale", "Pallina normale"}},
    {"brx_bonus_protective_wall", {"Protective wall", "Schutzwand", "Muro protector", "Mur protecteur", "Muro protettivo"}},
    {"brx_bonus_camera_shake", {"Camera shake", "Wackelkamera", "Cámara temblorosa", "Caméra tremblante", "Telecamera tremante"}},
    {"brx_bonus_extra_points", {"Extra points", "Extrapunkte", "Puntos extra", "Points en plus", "Punti extra"}},
    {"brx_bonus_next_level", {"Next level", "Nächstes Level", "Siguiente nivel", "Niveau suivant", "Livello successivo"}},
    {"brx_bonus_life", {"Extra life", "Extraleben", "Vida extra", "Vie en plus", "Vita extra"}},
};

// "texts_controll_menu.txt": the texts of the menu controls by path (also the default
// labels the shell looks up by those paths), then the shell's messages and questions.
const Translated kMenuTexts[] = {
    {"menu_mainMenu/welcome", {"Welcome", "Willkommen", "Bienvenido", "Bienvenue", "Benvenuto"}},
    {"menu_mainMenu/ChooseGame", {"Choose a map", "Karte wählen", "Elegir mapa", "Choisir une carte", "Scegli la mappa"}},
    {"menu_mainMenu/LevelMode", {"Level mode", "Levelmodus", "Modo por niveles", "Mode niveaux", "Modalità livelli"}},
    {"menu_mainMenu/RandomGame", {"Random game", "Zufälliges Spiel", "Partida aleatoria", "Partie au hasard", "Partita casuale"}},
    {"menu_mainMenu/Exit", {"Exit", "Beenden", "Salir", "Quitter", "Esci"}},
    {"menu_changeProfile/player1", {"Free slot 1", "Freier Platz 1", "Hueco libre 1", "Place libre 1", "Posto libero 1"}},
    {"menu_changeProfile/player2", {"Free slot 2", "Freier Platz 2", "Hueco libre 2", "Place libre 2", "Posto libero 2"}},
    {"menu_changeProfile/player3", {"Free slot 3", "Freier Platz 3", "Hueco libre 3", "Place libre 3", "Posto libero 3"}},
    {"menu_changeProfile/player4", {"Free slot 4", "Freier Platz 4", "Hueco libre 4", "Place libre 4", "Posto libero 4"}},
    {"menu_changeProfile/player5", {"Free slot 5", "Freier Platz 5", "Hueco libre 5", "Place libre 5", "Posto libero 5"}},
    {"menu_changeProfile/OK", {"OK", "Auswählen", "Aceptar", "Valider", "Scegli"}},
    {"menu_changeProfile/NewProfile", {"New profile", "Neues Profil", "Perfil nuevo", "Nouveau profil", "Nuovo profilo"}},
    {"menu_changeProfile/Delete", {"Delete", "Löschen", "Borrar", "Supprimer", "Elimina"}},
    {"menu_changeProfile/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_options/OK", {"Apply", "Übernehmen", "Aplicar", "Appliquer", "Conferma"}},
    {"menu_options/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_options/fullscreen_caption", {"Full screen", "Vollbild", "Pantalla completa", "Plein écran", "Schermo intero"}},
    {"menu_chooseGame/Play", {"Play", "Spielen", "Jugar", "Jouer", "Gioca"}},
    {"menu_hs/Reset", {"Play again", "Nochmal spielen", "Jugar otra vez", "Rejouer", "Gioca ancora"}},
    {"menu_game/Menu", {"Menu", "Menü", "Menú", "Pause", "Menù"}},
    {"menu_credits/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_popupIngame/Resume", {"Resume", "Weiter", "Continuar", "Reprendre", "Riprendi"}},
    {"menu_popupIngame/Restart", {"Restart", "Neu starten", "Reiniciar", "Recommencer", "Ricomincia"}},
    {"menu_popupIngame/Options", {"Options", "Einstellungen", "Opciones", "Réglages", "Opzioni"}},
    {"menu_popupIngame/Exit", {"Back to the menu", "Zurück zum Menü", "Volver al menú", "Retour au menu", "Torna al menù"}},
    {"menu_popupAfterGame/Next", {"Next map", "Weiter", "Seguir", "Suivante", "Avanti"}},
    {"menu_popupAfterGame/End", {"End", "Ende", "Terminar", "Terminer", "Fine"}},
    {"menu_popupAfterGame/Heading", {"Well done!", "Gut gemacht!", "¡Bien hecho!", "Bien joué !", "Ben fatto!"}},
    {"menu_popupAfterGame/Content", {"Level completed.", "Level geschafft.", "Nivel superado.", "Niveau réussi.", "Livello superato."}},
    {"menu_popupAfterGame/Content2", {"Map completed.", "Karte geschafft.", "Mapa superado.", "Carte réussie.", "Mappa superata."}},
    {"menu_popupAfterGameOver/Heading", {"Game over", "Spiel vorbei", "Fin del juego", "Partie terminée", "Partita finita"}},
    {"menu_popupAfterGameOver/Content", {"No lives left.", "Keine Leben mehr übrig.", "No te quedan vidas.", "Plus aucune vie.", "Non hai più vite."}},
    {"menu_popupProfile/Heading", {"New profile", "Neues Profil", "Perfil nuevo", "Nouveau profil", "Nuovo profilo"}},
    {"menu_popupProfile/Next", {"Create", "Anlegen", "Crear", "Créer", "Crea"}},
    {"menu_popupProfile/End", {"Cancel", "Abbrechen", "Cancelar", "Annuler", "Annulla"}},
    {"menu_ok", {"OK", "Weiter", "Aceptar", "Continuer", "Avanti"}},
    {"menu_question_delete", {"Delete this profile?", "Dieses Profil löschen?", "¿Borrar este perfil?", "Supprimer ce profil ?", "Eliminare questo profilo?"}},
    // Asked on the main menu, where Yes ends the program, and in the pause, where it leads to the menu.
    {"menu_question_quitgame", {"Stop playing?", "Mit dem Spielen aufhören?", "¿Dejar de jugar?", "Arrêter de jouer ?", "Smettere di giocare?"}},
    {"menu_question_restartgame", {"Restart this map?", "Diese Karte neu starten?", "¿Reiniciar este mapa?", "Recommencer cette carte ?", "Ricominciare questa mappa?"}},
    {"menu_question_reseths", {"Clear the high scores?", "Bestenliste löschen?", "¿Borrar los récords?", "Effacer les meilleurs scores ?", "Azzerare i record?"}},
    {"menu_question_answerYes", {"Yes", "Ja", "Sí", "Oui", "Sì"}},
    {"menu_question_answerNo", {"No", "Nein", "Cancelar", "Non", "Annulla"}},
    {"menu_dataCorrupted", {"The saved data was damaged and has been reset.", "Die gespeicherten Daten waren beschädigt und wurden zurückgesetzt.", "Los datos guardados estaban dañados y se han restablecido.", "Les données sauvegardées étaient abîmées et ont été réinitialisées.", "I dati salvati erano danneggiati e sono stati ripristinati."}},
    {"menu_creatingSave", {"Creating the save file...", "Spielstand wird angelegt...", "Creando la partida guardada...", "Création de la sauvegarde...", "Creazione del salvataggio..."}},
    // Another copy of the game holds the save of this folder; this one ends after a click.
    {"menu_dataNoAcces", {"Another copy of the game is running in this folder and is using the save.", "Eine andere Kopie des Spiels läuft in diesem Ordner und benutzt den Spielstand.", "Otra copia del juego se está ejecutando en esta carpeta y usa la partida guardada.", "Une autre copie du jeu tourne dans ce dossier et utilise la sauvegarde.", "Un'altra copia del gioco è in esecuzione in questa cartella e usa il salvataggio."}},
    {"menu_clickToClose", {"Click to close.", "Zum Schließen klicken.", "Haz clic para cerrar.", "Cliquez pour fermer.", "Fai clic per chiudere."}},
    // A write that failed: with the last image kept, and with none on disk.
    {"menu_saveFailed", {"The game could not be saved: the folder cannot be written to or the disk is full. The last save is kept.", "Das Spiel konnte nicht gespeichert werden: Der Ordner ist schreibgeschützt oder der Datenträger ist voll. Der letzte Spielstand bleibt erhalten.", "No se pudo guardar la partida: la carpeta no admite escritura o el disco está lleno. Se conserva la última partida guardada.", "La partie n'a pas pu être sauvegardée : le dossier est protégé en écriture ou le disque est plein. La dernière sauvegarde est conservée.", "Non è stato possibile salvare: la cartella non è scrivibile o il disco è pieno. L'ultimo salvataggio resta."}},
    {"menu_saveNotCreated", {"No save file could be made: the folder cannot be written to or the disk is full. You can play, but nothing will be kept.", "Es konnte kein Spielstand angelegt werden: Der Ordner ist schreibgeschützt oder der Datenträger ist voll. Du kannst spielen, aber nichts wird gespeichert.", "No se pudo crear la partida guardada: la carpeta no admite escritura o el disco está lleno. Puedes jugar, pero no se guardará nada.", "Aucune sauvegarde n'a pu être créée : le dossier est protégé en écriture ou le disque est plein. Vous pouvez jouer, mais rien ne sera conservé.", "Impossibile creare il salvataggio: la cartella non è scrivibile o il disco è pieno. Puoi giocare, ma non verrà salvato nulla."}},
    // An image that could be neither read nor moved aside: nothing is written over it.
    {"menu_saveUnusable", {"The save file Oz3_Backup_Save.dat could not be read, nor moved aside. You can play, but nothing is kept until it is moved away.", "Die Spielstanddatei Oz3_Backup_Save.dat konnte weder gelesen noch beiseitegelegt werden. Du kannst spielen, aber nichts wird gespeichert, bis sie entfernt ist.", "El archivo de partida Oz3_Backup_Save.dat no se pudo leer ni apartar. Puedes jugar, pero no se guardará nada hasta que lo quites de ahí.", "Le fichier de sauvegarde Oz3_Backup_Save.dat n'a pu être ni lu ni mis de côté. Vous pouvez jouer, mais rien ne sera conservé tant qu'il n'est pas déplacé.", "Il file di salvataggio Oz3_Backup_Save.dat non si può leggere né spostare. Puoi giocare, ma non verrà salvato nulla finché non viene spostato."}},
    // An image that did not read, kept under the name given for "%s"; a fresh one is made.
    {"menu_dataSetAside", {"The save file could not be read. It is kept as %s, and the game starts with a new save.", "Die Spielstanddatei konnte nicht gelesen werden. Sie wird als %s aufbewahrt, und das Spiel beginnt mit einem neuen Spielstand.", "No se pudo leer el archivo de partida. Se guarda como %s y el juego empieza con una partida nueva.", "Le fichier de sauvegarde n'a pas pu être lu. Il est conservé sous le nom %s, et le jeu repart d'une nouvelle sauvegarde.", "Il file di salvataggio non si può leggere. È conservato come %s e il gioco riparte con un nuovo salvataggio."}},
    // A link at the save's name that leads nowhere: nothing is written until it leads somewhere.
    {"menu_saveUnreachable", {"The save Oz3_Backup_Save.dat is a link to a place that cannot be reached now (a disk that is not there?). You can play, but nothing of this game is kept: start again once it can be reached.", "Der Spielstand Oz3_Backup_Save.dat führt an einen Ort, der nicht erreichbar ist (fehlt ein Laufwerk?). Du kannst spielen, aber nichts wird gespeichert: starte neu, wenn er da ist.", "La partida Oz3_Backup_Save.dat es un enlace a un lugar al que ahora no se puede llegar (¿falta un disco?). Puedes jugar, pero no se guardará nada: reinicia cuando se pueda llegar.", "La sauvegarde Oz3_Backup_Save.dat mène à un endroit inaccessible (un disque absent ?). Vous pouvez jouer, mais rien ne sera conservé : relancez quand elle sera là.", "Il salvataggio Oz3_Backup_Save.dat è un collegamento a un posto che ora non si raggiunge (manca un disco?). Puoi giocare, ma non verrà salvato nulla: riavvia quando si raggiunge."}},
    // No lock at all can be taken on the folder; this copy ends after a click.
    {"menu_folderNoLock", {"This game folder cannot be locked against a second copy of the game, which could write over the save. The game does not run here.", "Dieser Spielordner lässt sich nicht gegen eine zweite Kopie des Spiels sperren, die den Spielstand überschreiben könnte. Das Spiel läuft hier nicht.", "Esta carpeta del juego no se puede bloquear frente a una segunda copia del juego, que podría sobrescribir la partida. El juego no se ejecuta aquí.", "Ce dossier du jeu ne peut pas être verrouillé contre une deuxième copie du jeu, qui pourrait écraser la sauvegarde. Le jeu ne démarre pas ici.", "Questa cartella del gioco non si può bloccare contro una seconda copia del gioco, che potrebbe sovrascrivere il salvataggio. Il gioco non parte qui."}},
    {"menu_unknownProfile", {"stranger", "Unbekannter", "desconocido", "inconnu", "sconosciuto"}},
    // Follows the damaged-data message, so that the player knows the screen waits for a click.
    {"menu_clickToGoOn", {"Click to go on.", "Zum Fortfahren klicken.", "Haz clic para continuar.", "Cliquez pour continuer.", "Fai clic per continuare."}},
};

// "texts_controll_menu.txt" as well: the captions of every screen's controls by path, which
// the shell sets when it loads the language; the screens' own texts only stand in.
const Translated kCaptionTexts[] = {
    // Shown before the language is chosen: a name and a number.
    {"logo1/title", {"BRIXEL", "BRIXEL", "BRIXEL", "BRIXEL", "BRIXEL"}},
    {"logo2/title", {"1001", "1001", "1001", "1001", "1001"}},
    {"menu_loading/title", {"BRIXEL", "BRIXEL", "BRIXEL", "BRIXEL", "BRIXEL"}},
    {"menu_mainMenu/title", {"BRIXEL", "BRIXEL", "BRIXEL", "BRIXEL", "BRIXEL"}},
    {"menu_mainMenu/HighScores", {"High scores", "Bestenliste", "Récords", "Meilleurs scores", "Classifica"}},
    {"menu_mainMenu/Profiles", {"Profiles", "Spielerprofile", "Perfiles", "Profils", "Profili"}},
    {"menu_mainMenu/Options", {"Options", "Einstellungen", "Opciones", "Réglages", "Opzioni"}},
    {"menu_mainMenu/Help", {"Help", "Hilfe", "Ayuda", "Aide", "Aiuto"}},
    {"menu_help/title", {"Help", "Hilfe", "Ayuda", "Aide", "Aiuto"}},
    {"menu_help/help_tabs/objectives", {"Goal", "Ziel", "Objetivo", "But du jeu", "Obiettivo"}},
    {"menu_help/help_tabs/controls", {"Controls", "Steuerung", "Controles", "Commandes", "Comandi"}},
    {"menu_help/help_tabs/bonuses", {"Bonuses", "Extras", "Cápsulas", "Capsules", "Capsule"}},
    {"menu_help/help_tabs/objectives/text",
     {"Keep the ball in play with the paddle and break the bricks with it. The map is won when every brick is gone.",
      "Halte den Ball mit dem Schläger im Spiel und zerschlage damit die Steine. Die Karte ist geschafft, wenn kein Stein mehr übrig ist.",
      "Mantén la bola en juego con la paleta y rompe con ella los ladrillos. El mapa está superado cuando no queda ningún ladrillo.",
      "Garde la balle en jeu avec la raquette et casse les briques avec elle. La carte est réussie quand il ne reste plus aucune brique.",
      "Tieni la pallina in gioco con la racchetta e rompi con essa i mattoncini. La mappa è superata quando non resta più nessun mattoncino."}},
    {"menu_help/help_tabs/controls/text",
     {"Move the mouse, or press the arrow keys, to steer the paddle. The ball waits on the paddle: click or press space to launch it. With a weapon, click or press space to fire; hold the button or space down for the machine gun. Esc pauses.",
      "Bewege die Maus oder drücke die Pfeiltasten, um den Schläger zu steuern. Der Ball wartet auf dem Schläger: Klicke oder drücke die Leertaste, um ihn abzuschießen. Mit einer Waffe klickst du oder drückst die Leertaste, um zu feuern; für das Maschinengewehr hältst du die Maustaste oder die Leertaste gedrückt. Esc hält das Spiel an.",
      "Mueve el ratón o pulsa las flechas para dirigir la paleta. La bola espera sobre la paleta: haz clic o pulsa la barra espaciadora para lanzarla. Con un arma, haz clic o pulsa la barra espaciadora para disparar; para la ametralladora, mantén pulsado el botón o la barra. Esc detiene el juego.",
      "Déplace la souris ou appuie sur les flèches pour diriger la raquette. La balle attend sur la raquette : clique ou appuie sur Espace pour la lancer. Avec une arme, clique ou appuie sur Espace pour tirer ; pour la mitrailleuse, maintiens le bouton ou Espace enfoncé. Échap met le jeu en pause.",
      "Muovi il mouse o premi le frecce per guidare la racchetta. La pallina aspetta sulla racchetta: fai clic o premi la barra spaziatrice per lanciarla. Con un'arma, fai clic o premi la barra spaziatrice per sparare; per la mitragliatrice, tieni premuto il tasto o la barra. Esc mette in pausa."}},
    {"menu_help/help_tabs/bonuses/text",
     {"Broken bricks may drop capsules. Catch one with the paddle for its effect:",
      "Zerstörte Steine lassen manchmal Kapseln fallen. Fange eine mit dem Schläger für ihre Wirkung:",
      "Los ladrillos rotos pueden soltar cápsulas. Atrapa una con la paleta para obtener su efecto:",
      "Les briques cassées lâchent parfois des capsules. Attrape-en une avec la raquette pour son effet :",
      "I mattoncini rotti possono lasciar cadere capsule. Prendine una con la racchetta per il suo effetto:"}},
    {"menu_help/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_help/Credits", {"Credits", "Mitwirkende", "Créditos", "Générique", "Riconoscimenti"}},
    {"menu_changeProfile/title", {"Profiles", "Spielerprofile", "Perfiles", "Profils", "Profili"}},
    {"menu_chooseGame/title", {"Choose a map", "Karte wählen", "Elige un mapa", "Choisis une carte", "Scegli una mappa"}},
    {"menu_chooseGame/world1", {"World 1", "Welt 1", "Mundo 1", "Monde 1", "Mondo 1"}},
    {"menu_chooseGame/world2", {"World 2", "Welt 2", "Mundo 2", "Monde 2", "Mondo 2"}},
    {"menu_chooseGame/world3", {"World 3", "Welt 3", "Mundo 3", "Monde 3", "Mondo 3"}},
    {"menu_chooseGame/world4", {"World 4", "Welt 4", "Mundo 4", "Monde 4", "Mondo 4"}},
    {"menu_chooseGame/group5", {"Map 251", "Karte 251", "Mapa 251", "Carte 251", "Mappa 251"}},
    {"menu_chooseGame/Prev", {"Prev", "Vorige", "Anterior", "Précédente", "Precedente"}},
    {"menu_chooseGame/Next", {"Next", "Nächste", "Siguiente", "Suivante", "Successiva"}},
    {"menu_chooseGame/pageOf", {"of", "von", "de", "sur", "di"}},
    {"menu_chooseGame/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_levelMode/title", {"Level mode", "Levelmodus", "Modo por niveles", "Mode niveaux", "Modalità livelli"}},
    {"menu_levelMode/player_caption", {"Player", "Spieler", "Jugador", "Joueur", "Giocatore"}},
    {"menu_levelMode/level_caption", {"Level", "Karte", "Nivel", "Niveau", "Livello"}},
    {"menu_levelMode/score_caption", {"Score", "Punkte", "Puntos", "Points", "Punti"}},
    {"menu_levelMode/lifes_caption", {"Lives", "Leben", "Vidas", "Vies", "Vite"}},
    {"menu_levelMode/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_levelMode/Play", {"Play", "Spielen", "Jugar", "Jouer", "Gioca"}},
    {"menu_hs/title", {"High scores", "Bestenliste", "Récords", "Meilleurs scores", "Classifica"}},
    {"menu_hs/Prev", {"Prev", "Vorige", "Anterior", "Précédente", "Precedente"}},
    {"menu_hs/Next", {"Next", "Nächste", "Siguiente", "Suivante", "Successiva"}},
    {"menu_hs/pageOf", {"of", "von", "de", "sur", "di"}},
    {"menu_hs/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    // The high-score table's column headings.
    {"menu_hs/rank_heading", {"Rank", "Platz", "Puesto", "Rang", "Posto"}},
    {"menu_hs/name_heading", {"Player", "Spieler", "Jugador", "Joueur", "Giocatore"}},
    {"menu_hs/level_heading", {"Level", "Karte", "Nivel", "Niveau", "Livello"}},
    {"menu_hs/score_heading", {"Score", "Punkte", "Puntos", "Points", "Punti"}},
    {"menu_options/title", {"Options", "Einstellungen", "Opciones", "Réglages", "Opzioni"}},
    {"menu_options/res_caption", {"Resolution", "Auflösung", "Resolución", "Résolution", "Risoluzione"}},
    {"menu_options/music_caption", {"Music", "Musik", "Música", "Musique", "Musica"}},
    {"menu_options/sound_caption", {"Sound", "Geräusche", "Efectos", "Bruitages", "Effetti"}},
    {"menu_chooseProfile/title", {"Profile", "Spielerprofil", "Perfil", "Profil", "Profilo"}},
    {"menu_chooseProfile/text", {"Choose a profile to go on", "Wähle ein Profil, um weiterzuspielen", "Elige un perfil para seguir", "Choisis un profil pour continuer", "Scegli un profilo per continuare"}},
    {"menu_chooseProfile/Continue", {"Continue", "Weiter", "Seguir", "Continuer", "Continua"}},
    {"menu_game/score_caption", {"Score", "Punkte", "Puntos", "Points", "Punti"}},
    {"menu_game/level_caption", {"Level", "Karte", "Nivel", "Niveau", "Livello"}},
    {"menu_game/lives_caption", {"Lives", "Leben", "Vidas", "Vies", "Vite"}},
    {"menu_game/bonus_caption", {"Bonuses", "Extras", "Cápsulas", "Capsules", "Capsule"}},
    // Popup texts the shell hands to its popups by these keys.
    {"menu_popupIngame/Heading", {"Paused", "Spiel angehalten", "Juego en pausa", "Jeu en pause", "Gioco in pausa"}},
    {"menu_popupProfile/prompt", {"Your name", "Dein Name", "Tu nombre", "Ton nom", "Il tuo nome"}},
};

// The help screen's goal page beside its first text, and one line for each capsule on the
// bonuses page, under the capsule's name as its notice says it.
const Translated kHelpTexts[] = {
    {"menu_help/help_tabs/objectives/end",
     {"When 30 bricks or fewer are left, this capsule falls every ten seconds. Catch it and the map is won at once.",
      "Sind nur noch 30 Steine oder weniger übrig, fällt alle zehn Sekunden diese Kapsel. Fange sie, und die Karte ist sofort geschafft.",
      "Cuando quedan 30 ladrillos o menos, esta cápsula cae cada diez segundos. Atrápala y el mapa queda superado al instante.",
      "Quand il reste 30 briques ou moins, cette capsule tombe toutes les dix secondes. Attrape-la et la carte est réussie aussitôt.",
      "Quando restano 30 mattoncini o meno, questa capsula cade ogni dieci secondi. Prendila e la mappa è subito superata."}},
    {"menu_help/help_tabs/objectives/lives",
     {"When the last ball in play falls past the paddle, you lose a life. With no life left, the game is over.",
      "Fällt der letzte Ball im Spiel am Schläger vorbei, verlierst du ein Leben. Ist keines mehr übrig, ist das Spiel vorbei.",
      "Si la última bola en juego pasa de largo la paleta, pierdes una vida. Sin vidas, el juego termina.",
      "Si la dernière balle en jeu passe sous la raquette, tu perds une vie. Sans vie, la partie est terminée.",
      "Se l'ultima pallina in gioco supera la racchetta, perdi una vita. Senza vite, la partita è finita."}},
    {"menu_help/help_tabs/objectives/level_mode",
     {"Level mode plays every map in order, from world 1, map 1 on, and carries your score and lives from map to map. Leave a map halfway and you go on from there next time. When the game is over, your score goes into the high scores and the run starts that map again from zero.",
      "Der Levelmodus spielt alle Karten der Reihe nach, ab Welt 1, Karte 1, und nimmt deine Punkte und Leben von Karte zu Karte mit. Verlässt du eine Karte mittendrin, geht es beim nächsten Mal dort weiter. Ist das Spiel vorbei, kommen deine Punkte in die Bestenliste, und der Lauf beginnt diese Karte von vorn.",
      "El modo por niveles juega todos los mapas en orden, desde el mundo 1, mapa 1, y lleva tus puntos y vidas de un mapa a otro. Si dejas un mapa a medias, la próxima vez sigues donde lo dejaste. Al terminar el juego, tus puntos entran en los récords y la partida vuelve a empezar ese mapa desde cero.",
      "Le mode niveaux joue toutes les cartes dans l'ordre, depuis le monde 1, carte 1, et garde tes points et tes vies d'une carte à l'autre. Si tu quittes une carte en route, tu la reprends là où tu l'as laissée. Quand la partie est terminée, tes points entrent dans les meilleurs scores et la partie reprend cette carte depuis zéro.",
      "La modalità livelli gioca tutte le mappe in ordine, dal mondo 1, mappa 1, e porta i tuoi punti e le tue vite da una mappa all'altra. Se lasci una mappa a metà, la volta dopo riprendi da lì. A partita finita, i tuoi punti entrano in classifica e la partita riprende quella mappa da zero."}},
    {"menu_help/help_tabs/bonuses/three_balls",
     {"Three balls: every ball in play splits into three.",
      "Drei Bälle: Jeder Ball im Spiel teilt sich in drei.",
      "Tres bolas: cada bola en juego se divide en tres.",
      "Trois balles : chaque balle en jeu se divise en trois.",
      "Tre palline: ogni pallina in gioco si divide in tre."}},
    {"menu_help/help_tabs/bonuses/faster_balls",
     {"Faster balls: the balls fly faster for 15 seconds.",
      "Schnellere Bälle: Die Bälle fliegen 15 Sekunden lang schneller.",
      "Bolas más rápidas: las bolas vuelan más rápido durante 15 segundos.",
      "Balles plus rapides : les balles vont plus vite pendant 15 secondes.",
      "Palline più veloci: le palline volano più veloci per 15 secondi."}},
    {"menu_help/help_tabs/bonuses/slower_balls",
     {"Slower balls: the balls fly slower for 15 seconds.",
      "Langsamere Bälle: Die Bälle fliegen 15 Sekunden lang langsamer.",
      "Bolas más lentas: las bolas vuelan más despacio durante 15 segundos.",
      "Balles plus lentes : les balles vont moins vite pendant 15 secondes.",
      "Palline più lente: le palline volano più lente per 15 secondi."}},
    {"menu_help/help_tabs/bonuses/wider_paddle",
     {"Wider paddle: a wider paddle for 10 seconds.",
      "Breiterer Schläger: 10 Sekunden lang ein breiterer Schläger.",
      "Paleta más ancha: una paleta más ancha durante 10 segundos.",
      "Raquette élargie : une raquette plus large pendant 10 secondes.",
      "Racchetta più larga: una racchetta più larga per 10 secondi."}},
    {"menu_help/help_tabs/bonuses/narrower_paddle",
     {"Narrower paddle: a narrower paddle for 10 seconds.",
      "Schmalerer Schläger: 10 Sekunden lang ein schmalerer Schläger.",
      "Paleta más estrecha: una paleta más estrecha durante 10 segundos.",
      "Raquette rétrécie : une raquette plus étroite pendant 10 secondes.",
      "Racchetta più stretta: una racchetta più stretta per 10 secondi."}},
    {"menu_help/help_tabs/bonuses/super_ball",
     {"Super ball: for 10 seconds the balls go through every brick they touch.",
      "Superball: 10 Sekunden lang durchschlagen die Bälle jeden Stein, den sie treffen.",
      "Superbola: durante 10 segundos las bolas atraviesan cada ladrillo que tocan.",
      "Super balle : pendant 10 secondes, les balles traversent chaque brique touchée.",
      "Superpallina: per 10 secondi le palline attraversano ogni mattoncino che toccano."}},
    {"menu_help/help_tabs/bonuses/spike_ball",
     {"Spike ball: for 8 seconds each brick hit breaks with the bricks around it.",
      "Stachelball: 8 Sekunden lang zerbricht jeder getroffene Stein samt seinen Nachbarn.",
      "Bola de púas: durante 8 segundos cada ladrillo golpeado se rompe con los de alrededor.",
      "Balle à pointes : pendant 8 secondes, chaque brique touchée casse avec ses voisines.",
      "Pallina chiodata: per 8 secondi ogni mattoncino colpito si rompe con quelli vicini."}},
    {"menu_help/help_tabs/bonuses/bomb",
     {"Bomb: the next brick each ball hits blows up with the bricks around it.",
      "Bombe: Der nächste Stein, den ein Ball trifft, explodiert samt seinen Nachbarn.",
      "Bomba: el próximo ladrillo que toque cada bola estalla con los de alrededor.",
      "Bombe : la prochaine brique que touche chaque balle explose avec ses voisines.",
      "Bomba: il prossimo mattoncino colpito da ogni pallina esplode con quelli vicini."}},
    {"menu_help/help_tabs/bonuses/bigger_balls",
     {"Bigger balls: for 15 seconds each hit also breaks up to 3 bricks behind it.",
      "Größere Bälle: 15 Sekunden lang zerbricht jeder Treffer bis zu 3 Steine dahinter mit.",
      "Bolas más grandes: durante 15 segundos cada golpe rompe además hasta 3 ladrillos detrás.",
      "Balles plus grosses : pendant 15 secondes, chaque coup casse jusqu'à 3 briques de plus.",
      "Palline più grandi: per 15 secondi ogni colpo rompe anche fino a 3 mattoncini dietro."}},
    {"menu_help/help_tabs/bonuses/smaller_balls",
     {"Smaller balls: the balls shrink for 15 seconds.",
      "Kleinere Bälle: Die Bälle schrumpfen 15 Sekunden lang.",
      "Bolas más pequeñas: las bolas encogen durante 15 segundos.",
      "Balles plus petites : les balles rapetissent pendant 15 secondes.",
      "Palline più piccole: le palline si rimpiccioliscono per 15 secondi."}},
    {"menu_help/help_tabs/bonuses/rocket_launcher",
     {"Rocket launcher: 10 rockets. Click to fire one; each breaks a brick.",
      "Raketenwerfer: 10 Raketen. Klicke, um eine abzufeuern; jede zerstört einen Stein.",
      "Lanzacohetes: 10 cohetes. Haz clic para lanzar uno; cada uno rompe un ladrillo.",
      "Lance-roquettes : 10 roquettes. Clique pour en tirer une ; chacune casse une brique.",
      "Lanciarazzi: 10 razzi. Fai clic per lanciarne uno; ognuno rompe un mattoncino."}},
    {"menu_help/help_tabs/bonuses/laser",
     {"Laser: 10 shots. Click to fire; each beam burns a whole column of bricks.",
      "Laserkanone: 10 Schüsse. Klicke zum Feuern; jeder Strahl brennt eine ganze Spalte Steine weg.",
      "Láser: 10 disparos. Haz clic para disparar; cada rayo quema una columna entera de ladrillos.",
      "Canon laser : 10 tirs. Clique pour tirer ; chaque rayon brûle toute une colonne de briques.",
      "Raggio laser: 10 colpi. Fai clic per sparare; ogni raggio brucia un'intera colonna di mattoncini."}},
    {"menu_help/help_tabs/bonuses/machine_gun",
     {"Machine gun: 15 bursts. Hold the button down to fire pairs of bullets.",
      "Maschinengewehr: 15 Salven. Halte die Taste gedrückt, um Kugelpaare zu feuern.",
      "Ametralladora: 15 ráfagas. Mantén pulsado el botón para disparar balas de dos en dos.",
      "Mitrailleuse : 15 rafales. Maintiens le bouton pour tirer des balles par deux.",
      "Mitragliatrice: 15 raffiche. Tieni premuto il tasto per sparare proiettili a coppie."}},
    {"menu_help/help_tabs/bonuses/magnetic_paddle",
     {"Magnetic paddle: for 20 seconds the balls stick to the paddle until you click.",
      "Magnetschläger: 20 Sekunden lang haften die Bälle am Schläger, bis du klickst.",
      "Paleta magnética: durante 20 segundos las bolas se pegan a la paleta hasta que hagas clic.",
      "Raquette magnétique : pendant 20 secondes, les balles collent à la raquette jusqu'au clic.",
      "Racchetta magnetica: per 20 secondi le palline restano attaccate alla racchetta fino al clic."}},
    {"menu_help/help_tabs/bonuses/normal_ball",
     {"Normal ball: the balls are normal again.",
      "Normaler Ball: Die Bälle sind wieder normal.",
      "Bola normal: las bolas vuelven a ser normales.",
      "Balle normale : les balles redeviennent normales.",
      "Pallina normale: le palline tornano normali."}},
    {"menu_help/help_tabs/bonuses/protective_wall",
     {"Protective wall: for 15 seconds a wall below the paddle keeps the balls in.",
      "Schutzwand: 15 Sekunden lang hält eine Wand unter dem Schläger die Bälle im Spiel.",
      "Muro protector: durante 15 segundos un muro bajo la paleta mantiene las bolas en juego.",
      "Mur protecteur : pendant 15 secondes, un mur sous la raquette garde les balles en jeu.",
      "Muro protettivo: per 15 secondi un muro sotto la racchetta tiene le palline in gioco."}},
    {"menu_help/help_tabs/bonuses/camera_shake",
     {"Camera shake: the view shakes for 10 seconds.",
      "Wackelkamera: Das Bild wackelt 10 Sekunden lang.",
      "Cámara temblorosa: la imagen tiembla durante 10 segundos.",
      "Caméra tremblante : l'image tremble pendant 10 secondes.",
      "Telecamera tremante: l'immagine trema per 10 secondi."}},
    {"menu_help/help_tabs/bonuses/extra_points",
     {"Extra points: 100 points at once.",
      "Extrapunkte: Sofort 100 Punkte dazu.",
      "Puntos extra: 100 puntos al instante.",
      "Points en plus : 100 points d'un coup.",
      "Punti extra: 100 punti subito."}},
    {"menu_help/help_tabs/bonuses/next_level",
     {"Next level: the map is won at once.",
      "Nächstes Level: Die Karte ist sofort geschafft.",
      "Siguiente nivel: el mapa queda superado al instante.",
      "Niveau suivant : la carte est réussie aussitôt.",
      "Livello successivo: la mappa è subito superata."}},
    {"menu_help/help_tabs/bonuses/life",
     {"Extra life: one more life.",
      "Extraleben: Ein Leben mehr.",
      "Vida extra: una vida más.",
      "Vie en plus : une vie de plus.",
      "Vita extra: una vita in più."}},
};

// The credits screen: each section fills one control.
const Translated kCredits[] = {
    {"menu_credits/title", {"Credits", "Mitwirkende", "Créditos", "Générique", "Riconoscimenti"}},
    {"menu_credits/text", {"Design, code, pictures and music: the Brixel team.", "Entwurf, Programm, Bilder und Musik: das Brixel-Team.", "Diseño, código, gráficos y música: el equipo de Brixel.", "Conception, code, images et musique : l'équipe Brixel.", "Progetto, codice, grafica e musica: la squadra di Brixel."}},
    {"menu_credits/thanks", {"Thank you for playing!", "Danke fürs Spielen!", "¡Gracias por jugar!", "Merci d'avoir joué !", "Grazie per aver giocato!"}},
};

// Turns a code into the column of Translated::text by searching kLanguageCodes. The result is
// always from 0 to 4, so callers index with it without a check. For example "fr" fails against
// "en", "de" and "es" and returns 3. The match is exact, so "FR" or "fr_CA" is not found.
int LanguageIndex(const std::string& code) {
  // The bound repeats the size of kLanguageCodes by hand and has to change with it. A larger bound
  // would read past the array, and a smaller one would turn the last languages into English.
  for (int i = 0; i < 5; ++i)
    if (code == kLanguageCodes[i]) return i;
  // An empty or unknown code falls back to column 0, which is English. Callers cannot tell this
  // from a real "en", so one that has to refuse unknown codes must check before calling.
  return 0;
}

// Appends one column of a table to the lines, in the table's order. The array is taken by
// reference so that its length N is deduced at the call and the loop covers each row: a row added
// to a table is picked up with no count to update. Existing lines are kept, which lets the callers
// put a comment line first and chain several tables. The language must be from 0 to 4, as
// LanguageIndex returns it.
template <size_t N>
void AddLines(std::vector<TextLine>& lines, const Translated (&texts)[N], int language) {
  // Keys are not compared with those already in the list, so a key that stands in two tables added
  // to the same list would be there twice, with the earlier table's text first.
  for (const Translated& t : texts) lines.push_back({t.key, FromUtf8(t.text[language])});
}

}  // namespace

// Builds the full tables of one language from the constant rows above. The argument is used only
// to find the column, and everything after that works with the number, so an unknown code gives
// exactly the same result as "en". The credits are left out because they have their own layout and
// file; CreditsLines builds them.
LanguageTexts GameLanguageTexts(const std::string& code) {
  // Looked up once and used for the comment lines and all the tables, so one result cannot mix two
  // languages.
  const int language = LanguageIndex(code);
  LanguageTexts texts;
  // The label is read back from kLanguageCodes and does not use the argument, so it names the
  // language that is really in the table: "pt" gives "// en: texts of the game". The empty key
  // marks a line without a key, as in the demo texts. FromUtf8 in the middle yields a string,
  // which is what allows the literals on both sides to be joined with +.
  texts.games.push_back({"", U"// " + FromUtf8(kLanguageCodes[language]) + U": texts of the game"});
  // With the comment line before it, this makes 24 entries: two end texts, the notice header and
  // 20 capsule notices.
  AddLines(texts.games, kGameTexts, language);
  // Has to be pushed before the three AddLines calls below, because they append and the comment is
  // meant to head the table.
  texts.menu.push_back({"", U"// " + FromUtf8(kLanguageCodes[language]) + U": control texts by path"});
  // The three tables end up in one list and so in one file. Their split only groups the rows in
  // this source, and a row may move from one to another without changing what a lookup by key
  // finds, as long as its key stays unique among the three.
  AddLines(texts.menu, kMenuTexts, language);
  AddLines(texts.menu, kCaptionTexts, language);
  // The capsule lines among these keys end like the notice keys in kGameTexts:
  // "menu_help/help_tabs/bonuses/laser" goes with "brx_bonus_laser". Each line also starts with
  // the capsule's name as the notice gives it, so renaming a capsule means editing both rows in
  // all five languages.
  AddLines(texts.menu, kHelpTexts, language);
  return texts;
}

// Builds the credits as a list of lines with no keys, in which position carries the meaning: a
// heading line made of ">>" and a control's path is followed by the text for that control. With
// three sections the result has seven lines, the comment and three pairs. Sorting the lines or
// dropping one would attach a text to the wrong control. An unknown code gives the English
// credits.
std::vector<TextLine> CreditsLines(const std::string& code) {
  const int language = LanguageIndex(code);
  // Starts the list with the comment line, labelled from the language found and not from the
  // argument, as in GameLanguageTexts.
  std::vector<TextLine> lines = {{"", U"// " + FromUtf8(kLanguageCodes[language]) + U": credits"}};
  for (const Translated& section : kCredits) {
    // The section's key goes into the text and the key of the entry stays empty, since the whole
    // line is the heading. The first one reads ">>menu_credits/title".
    lines.push_back({"", U">>" + FromUtf8(section.key)});
    // Must directly follow its heading, as nothing else ties the two together. For "de" the line
    // after ">>menu_credits/title" is "Mitwirkende".
    lines.push_back({"", FromUtf8(section.text[language])});
  }
  return lines;
}

// Writes lines that the caller has already built, so it can store credits other than those of
// CreditsLines. It neither checks nor adds headings: the caller answers for the order of the ">>"
// lines and their texts. The result is that of the one write.
bool WriteCredits(const std::string& folder, const std::vector<TextLine>& lines,
                  TextEncoding encoding) {
  return WriteTextTable(folder + "/text_credits.txt", lines, encoding);
}

// Writes the three files of one language below the root and returns true only when all of them
// were written. With root "out" and code "de" the first is
// "out/Data/localization/de/texts_games.txt". Both calls leave the encoding out and so use the
// declared defaults. To write every language, a caller has to go through the codes itself.
bool WriteGameLanguage(const std::string& root, const std::string& code) {
  // The folder takes the code as it was given, while the contents depend on LanguageIndex. For
  // "pt" the folder is named "pt" but holds English texts, which are also labelled "en" in their
  // comment lines.
  const std::string folder = root + "/Data/localization/" + code;
  bool ok = WriteLanguageFolder(folder, GameLanguageTexts(code));
  // As in WriteLanguageFolder, the write comes before && so that the credits are attempted even
  // when the tables failed. The order of the two operands matters, although the truth value would
  // be the same either way.
  return WriteCredits(folder, CreditsLines(code)) && ok;
}

// Writes six small sample files that between them cover four encodings, well-formed tables and
// credits, and one deliberately disordered credits file. They are made with the same builders and
// the same writer as the real files, so the seeds follow the current keys and texts when these are
// regenerated. One false result makes the whole call false, but the remaining files are still
// attempted.
bool WriteLanguageFuzzSeeds(const std::string& dir) {
  // Ends with a slash, unlike the folders elsewhere in this code, because the file names below are
  // appended directly.
  const std::string folder = dir + "/language_texts/";
  // The smallest seed: a single line with a language code and nothing else. It goes in as text
  // with an empty key, since it is a bare word and no key with a value.
  bool ok = WriteTextTable(folder + "lang_de.txt", {{"", U"de"}}, TextEncoding::kUtf8);
  // Two codes on two lines, where the file above has one, so a reader that expects a single code
  // meets a second line. The last argument is set here and for menu_de.txt, and left at its
  // default for the other four files.
  ok = WriteTextTable(folder + "lang_crlf.txt", {{"", U"fr"}, {"", U"it"}}, TextEncoding::kUtf8, true) && ok;
  // The full English menu table, long texts included, in UTF-8 with a byte order mark at the
  // start. A reader has to skip the mark, or it would become part of the first line and hide the
  // "//" there.
  ok = WriteTextTable(folder + "menu_en.txt", GameLanguageTexts("en").menu, TextEncoding::kUtf8Bom) && ok;
  // The German table is used for UTF-16 because its umlauts and ß lie outside ASCII: there the
  // second byte is not the only one that matters, as it would be for plain English letters whose
  // high byte is zero. That way both halves of the conversion get varied input, together with the
  // last argument set to true.
  ok = WriteTextTable(folder + "menu_de.txt", GameLanguageTexts("de").menu, TextEncoding::kUtf16LE, true) && ok;
  // The same kind of encoding with the bytes of each unit swapped, so that both byte orders are
  // among the seeds. The credits layout is used here, which also gives a regular counterpart to
  // the disordered file below.
  ok = WriteTextTable(folder + "credits_fr.txt", CreditsLines("fr"), TextEncoding::kUtf16BE) && ok;
  // Breaks the order that CreditsLines keeps: a text before any heading, a heading with nothing
  // after ">>", a line with spaces at both ends, a comment inside a section and, last, an entry
  // with a key, which the credits otherwise never have. The second line is a proper heading, so a
  // reader meets the odd lines both outside and inside a section.
  std::vector<TextLine> stray = {{"", U"before any section"}, {"", U">>menu_credits/text"}, {"", U">>"},
                                 {"", U"  a  "}, {"", U"// x"}, {"menu_credits/title", U"two words"}};
  // Plain UTF-8 without further options, so the only unusual thing about this seed is the
  // arrangement of its lines.
  ok = WriteTextTable(folder + "credits_stray.txt", stray, TextEncoding::kUtf8) && ok;
  return ok;
}

}  // namespace tools
