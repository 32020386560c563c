// Placeholder until the platform sources land.
