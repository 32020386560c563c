// Placeholder until the play window lands.
