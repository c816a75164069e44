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

namespace {

// One text in the five languages, in the order of kLanguageCodes.
struct Translated {
  const char* key;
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
    {"menu_question_quitgame", {"Quit the game?", "Spiel beenden?", "¿Salir del juego?", "Quitter le jeu ?", "Uscire dal gioco?"}},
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
     {"Keep the ball in play and clear every brick of the board.",
      "Halte den Ball im Spiel und räume jeden Stein vom Spielfeld.",
      "Mantén la bola en juego y destruye todos los ladrillos del tablero.",
      "Garde la balle en jeu et détruis toutes les briques du plateau.",
      "Tieni la pallina in gioco ed elimina tutti i mattoncini del tabellone."}},
    {"menu_help/help_tabs/controls/text",
     {"Move the mouse to steer the paddle. Click or press space to fire. Esc pauses.",
      "Bewege die Maus, um den Schläger zu steuern. Klicke oder drücke die Leertaste, um zu feuern. Esc hält das Spiel an.",
      "Mueve el ratón para dirigir la paleta. Haz clic o pulsa la barra espaciadora para disparar. Esc detiene el juego.",
      "Déplace la souris pour diriger la raquette. Clique ou appuie sur Espace pour tirer. Échap met le jeu en pause.",
      "Muovi il mouse per guidare la racchetta. Fai clic o premi la barra spaziatrice per sparare. Esc mette in pausa."}},
    {"menu_help/help_tabs/bonuses/text",
     {"Catch the falling capsules. Some help, some do not.",
      "Fange die fallenden Kapseln. Manche helfen, manche nicht.",
      "Atrapa las cápsulas que caen. Unas ayudan y otras no.",
      "Attrape les capsules qui tombent. Certaines aident, d'autres non.",
      "Prendi le capsule che cadono. Alcune aiutano, altre no."}},
    {"menu_help/Back", {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {"menu_help/Credits", {"Credits", "Mitwirkende", "Créditos", "Générique", "Riconoscimenti"}},
    {"menu_changeProfile/title", {"Profiles", "Spielerprofile", "Perfiles", "Profils", "Profili"}},
    {"menu_chooseGame/title", {"Choose a map", "Karte wählen", "Elige un mapa", "Choisis une carte", "Scegli una mappa"}},
    {"menu_chooseGame/world1", {"World 1", "Welt 1", "Mundo 1", "Monde 1", "Mondo 1"}},
    {"menu_chooseGame/world2", {"World 2", "Welt 2", "Mundo 2", "Monde 2", "Mondo 2"}},
    {"menu_chooseGame/world3", {"World 3", "Welt 3", "Mundo 3", "Monde 3", "Mondo 3"}},
    {"menu_chooseGame/world4", {"World 4", "Welt 4", "Mundo 4", "Monde 4", "Mondo 4"}},
    {"menu_chooseGame/group5", {"Map 251", "Karte 251", "Mapa 251", "Carte 251", "Mappa 251"}},
    {"menu_chooseGame/btnR", {"Random map", "Zufällige Karte", "Mapa al azar", "Carte au hasard", "Mappa a caso"}},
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

// The credits screen: each section fills one control.
const Translated kCredits[] = {
    {"menu_credits/title", {"Credits", "Mitwirkende", "Créditos", "Générique", "Riconoscimenti"}},
    {"menu_credits/text", {"Design, code, pictures and music: the Brixel team.", "Entwurf, Programm, Bilder und Musik: das Brixel-Team.", "Diseño, código, gráficos y música: el equipo de Brixel.", "Conception, code, images et musique : l'équipe Brixel.", "Progetto, codice, grafica e musica: la squadra di Brixel."}},
    {"menu_credits/thanks", {"Thank you for playing!", "Danke fürs Spielen!", "¡Gracias por jugar!", "Merci d'avoir joué !", "Grazie per aver giocato!"}},
};

int LanguageIndex(const std::string& code) {
  for (int i = 0; i < 5; ++i)
    if (code == kLanguageCodes[i]) return i;
  return 0;
}

template <size_t N>
void AddLines(std::vector<TextLine>& lines, const Translated (&texts)[N], int language) {
  for (const Translated& t : texts) lines.push_back({t.key, FromUtf8(t.text[language])});
}

}  // namespace

LanguageTexts GameLanguageTexts(const std::string& code) {
  const int language = LanguageIndex(code);
  LanguageTexts texts;
  texts.games.push_back({"", U"// " + FromUtf8(kLanguageCodes[language]) + U": texts of the game"});
  AddLines(texts.games, kGameTexts, language);
  texts.menu.push_back({"", U"// " + FromUtf8(kLanguageCodes[language]) + U": control texts by path"});
  AddLines(texts.menu, kMenuTexts, language);
  AddLines(texts.menu, kCaptionTexts, language);
  return texts;
}

std::vector<TextLine> CreditsLines(const std::string& code) {
  const int language = LanguageIndex(code);
  std::vector<TextLine> lines = {{"", U"// " + FromUtf8(kLanguageCodes[language]) + U": credits"}};
  for (const Translated& section : kCredits) {
    lines.push_back({"", U">>" + FromUtf8(section.key)});
    lines.push_back({"", FromUtf8(section.text[language])});
  }
  return lines;
}

bool WriteCredits(const std::string& folder, const std::vector<TextLine>& lines,
                  TextEncoding encoding) {
  return WriteTextTable(folder + "/text_credits.txt", lines, encoding);
}

bool WriteGameLanguage(const std::string& root, const std::string& code) {
  const std::string folder = root + "/Data/localization/" + code;
  bool ok = WriteLanguageFolder(folder, GameLanguageTexts(code));
  return WriteCredits(folder, CreditsLines(code)) && ok;
}

bool WriteLanguageFuzzSeeds(const std::string& dir) {
  const std::string folder = dir + "/language_texts/";
  bool ok = WriteTextTable(folder + "lang_de.txt", {{"", U"de"}}, TextEncoding::kUtf8);
  ok = WriteTextTable(folder + "lang_crlf.txt", {{"", U"fr"}, {"", U"it"}}, TextEncoding::kUtf8, true) && ok;
  ok = WriteTextTable(folder + "menu_en.txt", GameLanguageTexts("en").menu, TextEncoding::kUtf8Bom) && ok;
  ok = WriteTextTable(folder + "menu_de.txt", GameLanguageTexts("de").menu, TextEncoding::kUtf16LE, true) && ok;
  ok = WriteTextTable(folder + "credits_fr.txt", CreditsLines("fr"), TextEncoding::kUtf16BE) && ok;
  std::vector<TextLine> stray = {{"", U"before any section"}, {"", U">>menu_credits/text"}, {"", U">>"},
                                 {"", U"  a  "}, {"", U"// x"}, {"menu_credits/title", U"two words"}};
  ok = WriteTextTable(folder + "credits_stray.txt", stray, TextEncoding::kUtf8) && ok;
  return ok;
}

}  // namespace tools
